// Game installs as players have them, written into a test's temporary folder: game folders
// with a program and the game's resources, Steam libraries with their manifests and
// libraryfolders.vdf in either layout.
#pragma once

#include "core/PackageTypes.h"
#include "support/TempDir.h"

#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::support {

// A minimal Windows program: "MZ", at 0x3C the offset of its PE header, "PE\0\0" there.
std::string FakePeProgram();

// The game's resource container below folder (relative to root): Resource/Res2.gob or
// Resource/Jkmres.goo.
void WriteGameResources(const TempDir& root, std::string_view folder, GameKind game);

// A game folder (relative to root) holding program (a Windows program) and, when resources,
// the game's resource container. Returns the program's full path.
std::string WriteGameFolder(const TempDir& root, std::string_view folder, GameKind game,
                            std::string_view program, bool resources = true);

// The game installed by Steam in library (relative to root): its manifest naming installDir
// and the game folder below steamapps/common with program. Returns the program's full path.
std::string WriteSteamGame(const TempDir& root, std::string_view library, GameKind game,
                           std::string_view installDir, std::string_view program);

// libraryfolders.vdf in today's layout (numbered blocks with a "path") and in the older one
// (numbered keys whose values are the paths), paths written as Steam writes them (backslashes
// doubled).
std::string LibraryFoldersVdf(const std::vector<std::string>& libraries);
std::string OldLibraryFoldersVdf(const std::vector<std::string>& libraries);

} // namespace gobshelf::support
