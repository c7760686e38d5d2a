// What launch, play and play-level print with --print: the game's command line and working
// folder, how it is started and what is set in its environment.
#pragma once

#include "core/AppState.h"
#include "launch/GameLaunch.h"

#include <optional>
#include <ostream>

namespace gobshelf::cli {

// CMDLINE, CWD and RUNNER lines, then one ENV line per variable set. withMod adds -path and the
// mod folder as the game would be given it; where a link is needed, its folder's name holds
// XXXXXX in place of the characters chosen when the game starts.
void PrintGameCommand(const AppState& state, GameKind game, bool withMod,
                      const std::optional<LevelStart>& levelStart, std::ostream& out);

} // namespace gobshelf::cli
