// What the main window says and does about the mods the player put together for a game: the
// catalogue rows they stand for, which of them are no longer stored, and the line beside the
// launch buttons.
#pragma once

#include "core/AppState.h"
#include "core/PackageTypes.h"

#include <string>
#include <vector>

namespace gobshelf {

struct ModSetRows {
    std::vector<int> Rows;            // the stored ones, in the set's order
    std::vector<std::string> Missing; // archive names no longer stored (or no longer mods)
};
// The catalogue rows of the set's archives (names compared as list compares them).
ModSetRows RowsOfModSet(const CatalogueState& catalogue, GameKind game,
                        const std::vector<std::string>& archives);

// "2 mods together: Weapons, Sounds; 3 files overridden" ("1 file"; "no file" when none).
std::string ModSetSummary(const std::vector<std::string>& episodeNames, std::size_t overrides);

} // namespace gobshelf
