// Indexes of the games' own folders: the entry names of their Resource containers and the
// packages installed in their Episode folders.
#pragma once

#include "app/AppState.h"
#include "app/Host.h"

namespace gobshelf {

void BuildResourceIndex(AppState& state, Host& host);
void ScanInstalledEpisodes(AppState& state, Host& host);

} // namespace gobshelf
