// Indexes of the games' own folders: the entry names of their Resource containers and the
// packages installed in their Episode folders.
#pragma once

#include "core/AppState.h"
#include "core/GameFolder.h"
#include "core/Host.h"

#include <string>

namespace gobshelf {

// Rebuilds ResourceIndex (Jedi Knight's "Resource\*.gob" containers, then Mysteries of the
// Sith's "Resource\*.goo") and its look-up ResourceNameCounts, for the games shell names.
void BuildResourceIndex(const ShellState& shell, CatalogueState& catalogue, Host& host);
inline void BuildResourceIndex(AppState& state, Host& host) {
    BuildResourceIndex(state, state, host);
}
// Rebuilds both InstalledEpisodes lists from the games' "Episode" folders.
void ScanInstalledEpisodes(const ShellState& shell, CatalogueState& catalogue, Host& host);
inline void ScanInstalledEpisodes(AppState& state, Host& host) {
    ScanInstalledEpisodes(state, state, host);
}

} // namespace gobshelf
