// What the catalogue takes from a package: its game (from the extension), the title and type
// number from its episode.jk entry, the kind that follows from the type, and the archive name.
#pragma once

#include "catalogue/GobReader.h"
#include "core/PackageTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// The game of a container file from the extension of its last path component (from the last
// dot, letters in any case): ".GOB" or ".GOO"; none for any other file.
std::optional<GameKind> GameOfContainer(std::string_view fileName);

LevelKind KindOfLevelType(std::int32_t levelType);

// Title and type of one package as read through an open reader.
struct EpisodeInfo {
    bool HasEpisode = false;      // the container has an episode.jk entry
    std::string RawTitle;         // the entry's whole first line
    std::string EpisodeName;      // the raw title without its first and last character
    std::int32_t LevelType = 128; // 0 when episode.jk has no type line
};
EpisodeInfo ReadEpisodeInfo(GobReader& reader);

// The display name: the raw title without its first and last character (empty when shorter
// than two characters).
std::string EpisodeNameOfTitle(std::string_view rawTitle);
// The type number from the lines of episode.jk (title line first).
std::int32_t LevelTypeOfLines(const std::vector<std::string>& lines);

// The longest archive file name (without "Mods\") the catalogue gives, in bytes. 143 is the
// shortest limit of the file systems a levels folder is likely to lie on: eCryptfs, which
// encrypted home folders use, takes 143 bytes, while ext4, NTFS, FAT32 and APFS take 255. On
// Windows it also leaves a levels folder path of about 100 characters room below the classic
// 260-character path limit. Longer names are cut: the archiver could not create the archive.
inline constexpr std::size_t kMaxArchiveFileNameBytes = 143;

// The raw title as it goes into an archive name: the steps differ between the games.
std::string SanitisedTitle(GameKind game, std::string_view rawTitle);
// ArchiveName of a package with an episode.jk: type digits, ".", sanitised title, ".rar"; the
// title is cut so the whole name keeps to kMaxArchiveFileNameBytes.
std::string LevelArchiveName(GameKind game, std::int32_t levelType, std::string_view rawTitle);
// ArchiveName of a mod: "Mods\" + file name + ".rar"; the file name is cut (never inside a
// UTF-8 character) so the part after "Mods\" keeps to kMaxArchiveFileNameBytes.
std::string ModArchiveName(std::string_view containerFileName);

} // namespace gobshelf
