// Where a game's own files (its Episode and Resource folders) lie, given the program set for
// it. For the games' own programs that is the program's folder. OpenJKDF2, the open
// re-implementation of the engine, may instead be installed apart from the game's files (on
// PATH, say): it then reads them from a data folder of its own, found as it finds it itself.
#pragma once

#include "core/PackageTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// The folder holding a program (no trailing separator; empty for a bare file name).
std::string GameFolderOf(const std::string& exePath);

// Whether a file name (without folder) is one of OpenJKDF2's programs: openjkdf2 or
// openjkdf2-64, with ".exe" or without, in any letter case.
bool IsOpenJkdf2ProgramName(std::string_view fileName);

// Whether folder holds the game's own resources: Resource/Res2.gob for Jedi Knight,
// Resource/JKMRES.GOO for Mysteries of the Sith (names in any letter case).
bool HasGameResources(const std::string& folder, GameKind game);

// The data folders OpenJKDF2 reads the game from when its own folder does not hold it, in the
// order it tries them: the variable OPENJKDF2_ROOT (OPENJKMOTS_ROOT for Mysteries of the Sith),
// then its folder in the user's data folder (~/.local/share/OpenJKDF2/openjkdf2 or
// .../openjkmots; %APPDATA%\OpenJKDF2\... on Windows).
std::vector<std::string> OpenJkdf2DataFolders(GameKind game);

// The folder the game's Episode and Resource folders are in for the program exePath: its own
// folder, except for an OpenJKDF2 program whose folder lacks the game's resources, which
// gets the first of its data folders that has them (its own folder when none does).
std::string GameDataFolder(const std::string& exePath, GameKind game);

} // namespace gobshelf
