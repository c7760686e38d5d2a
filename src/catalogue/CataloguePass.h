// The catalogue pass: brings the catalogue lists, the .listing file and the levels folder into
// line with each other, then rebuilds the installed-episode lists.
#pragma once

#include "catalogue/LeftFile.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <string>
#include <vector>

namespace gobshelf {

struct CataloguePassReport {
    // Files the pass could not file away and left where they were. The player has been told
    // about them (and about Problems) in one message at the end of the pass.
    LeftFileList LeftFiles;
    // Files the pass could not write or read (readme.txt, .listing), in player's words.
    std::vector<std::string> Problems;
    // What the player should know that is no failure (an archive inside a download, stored as
    // it is), told with the rest.
    std::vector<std::string> Notes;
    // How many rounds the pass ran: more than one when it restored archives.
    int Rounds = 0;
    // True when another long operation was running: the pass did nothing at all.
    bool Refused = false;
    // True when the player stopped the pass: it filed no more packages or downloads and
    // restored no archives from then on, and brought the catalogue up to date with what it
    // had filed.
    bool Cancelled = false;
};

// Runs rounds while archives no entry names were restored, at most kMaxCatalogueRounds.
// Refused (and Refused set) while another long operation holds the busy guard; a handler that
// holds the guard for its own work releases it before calling the pass.
inline constexpr int kMaxCatalogueRounds = 3;
CataloguePassReport RunCataloguePass(AppState& state, Host& host);

} // namespace gobshelf
