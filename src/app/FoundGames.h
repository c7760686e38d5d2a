// Putting the installs the search found into the game paths: on the first start each empty
// field gets the first install found for its game, and "Find games" or gobshelf-cli find-games
// --use do the same on request (--replace also over paths already set).
#pragma once

#include "core/AppState.h"
#include "core/Host.h"
#include "installs/InstallSearch.h"

#include <array>
#include <optional>
#include <string>

namespace gobshelf {

// The first install of each game in the search's order; nothing for a game not found.
std::array<std::optional<GameInstall>, 2> FirstInstallPerGame(const InstallSearch& search);

// Sets each game's path that is empty (every one with replace) to the first install found for
// it. Returns, per game, the install put into its path.
std::array<std::optional<GameInstall>, 2>
UseFoundInstalls(ShellState& shell, const InstallSearch& search, bool replace);

// What the player reads about one install: "Jedi Knight, Steam release" and where.
std::string DescribeInstall(const GameInstall& install);

// The first start's search: shows "Looking for the games..." in the loading window, fills the
// empty game paths and tells in the loading window what it found.
void FillGamesOnFirstStart(AppState& state, Host& host, const InstallSearchPlaces& places);

} // namespace gobshelf
