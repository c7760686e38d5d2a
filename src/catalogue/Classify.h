// How a package file is filed: its game, kind, archive name and episode name, decided in one
// place for the import and for gobshelf-cli classify.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

struct PackageClass {
    GameKind Game = GameKind::JK;
    LevelKind Kind = LevelKind::None;
    PackageEntry Entry; // the catalogue entry the package gets; EpisodeName cleaned
};

struct Classification {
    std::optional<PackageClass> Package; // nothing when the file cannot be filed
    std::string Problem;                 // then why, in words a player understands
};

// The reason given for a file whose extension is neither .gob nor .goo.
inline constexpr std::string_view kNotAPackage =
    "not a GOB or GOO package (only files ending in .gob or .goo are filed)";

// Classifies the file at path as the import files it: the game from the extension, title and
// type from episode.jk (a mod when there is none), the archive name and the episode name. Only
// a regular file, or a link to one, is opened. A file whose archive name could not be used (a
// mod's file name holding a separator, a colon, a control character or byte 255) is refused.
Classification ClassifyPackage(const std::string& path);

} // namespace gobshelf
