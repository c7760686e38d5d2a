// The rows of the catalogue and of the installed-episode lists by game and row number, as tree
// keys and selections name them: bounds-checked, since a number lives only until the next
// rebuild of the lists.
#pragma once

#include "core/AppState.h"

namespace gobshelf {

// Null for a negative row or one the list no longer has.
const PackageEntry* CatalogueRow(const CatalogueState& catalogue, GameKind game, int row);
const InstalledEpisode* InstalledRow(const CatalogueState& catalogue, GameKind game, int row);

} // namespace gobshelf
