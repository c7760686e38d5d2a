// The catalogue pass: brings the catalogue lists, the .listing file and the levels folder into
// line with each other, then rebuilds the installed-episode lists.
#pragma once

#include "app/AppState.h"
#include "app/Host.h"
#include "catalogue/LeftFile.h"

#include <string>
#include <vector>

namespace gobshelf {

struct CataloguePassReport {
    // Files the pass could not file away and left where they were. The player has been told
    // about them (and about Problems) in one message at the end of the pass.
    LeftFileList LeftFiles;
    // Files the pass could not write or read (readme.txt, .listing), in player's words.
    std::vector<std::string> Problems;
    // How many rounds the pass ran: more than one when it restored archives.
    int Rounds = 0;
};

// Runs rounds while archives no entry names were restored, at most kMaxCatalogueRounds.
inline constexpr int kMaxCatalogueRounds = 3;
CataloguePassReport RunCataloguePass(AppState& state, Host& host);

} // namespace gobshelf
