// Looks at a few bytes of the game executables: does a file look like JK.EXE or JKM.EXE, and
// does a game's executable support the raised world thing limit (16000 instead of 640).
// Executables are only ever opened for reading.
#pragma once

#include "core/AppState.h"
#include "core/PackageTypes.h"
#include "installs/CdExecutable.h"

#include <string>

namespace gobshelf {

// Recomputes EngineLimitFlags for the game from its executable. A path that is not an existing
// file, or a file that cannot be opened, leaves the flag as it was. A file too short for the
// bytes examined counts as supporting the raised limit.
void DetectRaisedLimits(ShellState& shell, GameKind game, const std::string& exePath);

} // namespace gobshelf
