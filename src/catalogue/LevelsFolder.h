// The layout of the levels folder: the drop folder itself, one archive folder per game with
// its "Mods" folder below, readme.txt and the catalogue file .listing.
#pragma once

#include "core/PackageTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

inline constexpr std::string_view kReadmeName = "readme.txt";
inline constexpr std::string_view kListingName = ".listing";
inline constexpr std::string_view kModsFolderName = "Mods";
inline constexpr std::string_view kReadmeText =
    "Place all newly downloaded and extracted GOBs and GOOs here.\r\n"
    "Not in any of the subfolders but in this folder here.\r\n";

// levels/JK or levels/MotS
std::string GameArchiveFolder(const std::string& levelsFolder, GameKind game);
// Full native path of a stored archive: the game's folder followed by ArchiveName.
// Only for names IsSafeArchiveName accepts.
std::string ArchivePath(const std::string& levelsFolder, GameKind game,
                        std::string_view archiveName);
std::string ListingPath(const std::string& levelsFolder);

// A path below the levels folder as shown to the player: relative to the levels folder.
std::string ShownInLevelsFolder(const std::string& levelsFolder, const std::string& path);

// Whether an ArchiveName stays below its game folder: not empty, no root, no drive, no empty,
// "." or ".." part (blanks and dots alone count as such, as Windows drops them), no control
// characters, no byte 255 (the catalogue file's separator). Both slashes count as separators,
// since Windows takes either.
bool IsSafeArchiveName(std::string_view archiveName);

// Creates the four archive folders where missing and writes readme.txt anew. Problems (in
// words a player understands) are appended to problems.
void PrepareLevelsFolder(const std::string& levelsFolder, std::vector<std::string>& problems);

} // namespace gobshelf
