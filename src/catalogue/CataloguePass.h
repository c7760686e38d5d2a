// The catalogue pass: brings the catalogue lists, the .listing file and the levels folder into
// line with each other, then rebuilds the installed-episode lists.
#pragma once

#include "app/AppState.h"
#include "app/Host.h"

#include <string>
#include <vector>

namespace gobshelf {

// A file the pass could not file away and left where it was, with the reason in player's words.
struct LeftFile {
    std::string Path;
    std::string Reason;
};

struct CataloguePassReport {
    std::vector<LeftFile> LeftFiles;
};

CataloguePassReport RunCataloguePass(AppState& state, Host& host);

} // namespace gobshelf
