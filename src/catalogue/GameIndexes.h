// Indexes of the games' own folders: the entry names of their Resource containers and the
// packages installed in their Episode folders.
#pragma once

#include "core/AppState.h"
#include "core/Host.h"

#include <string>

namespace gobshelf {

// The folder holding a game's executable (no trailing separator; empty for a bare file name).
std::string GameFolderOf(const std::string& exePath);

// Rebuilds ResourceIndex (Jedi Knight's "Resource\*.gob" containers, then Mysteries of the
// Sith's "Resource\*.goo") and its look-up ResourceNameCounts.
void BuildResourceIndex(AppState& state, Host& host);
// Rebuilds both InstalledEpisodes lists from the games' "Episode" folders.
void ScanInstalledEpisodes(AppState& state, Host& host);

} // namespace gobshelf
