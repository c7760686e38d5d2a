// The catalogue file .listing: a header line, then one line per stored package, Jedi Knight's
// first: ArchiveName, byte 255, EpisodeName, byte 255, game marker and type digits, CR LF.
#pragma once

#include "core/Host.h"
#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

inline constexpr char kFieldSeparator = static_cast<char>(0xFF);
extern const std::string_view kListingHeader; // the first line, without its line end

struct CatalogueLine {
    GameKind Game = GameKind::JK;
    PackageEntry Entry;
};

// An EpisodeName as the catalogue keeps it: the field separator and line breaks, which would
// break the entry's line, become blanks, and blanks at both ends are trimmed. The import and
// the reading of .listing both clean names this way, so a name read back is the name written
// and an unchanged levels folder never rewrites .listing. Cleaning a clean name changes nothing.
std::string CleanEpisodeName(std::string_view name);

// One entry line. Nothing for a line with fewer than two field separators, without a game
// marker, or whose ArchiveName would lead out of its game folder.
[[nodiscard]] std::optional<CatalogueLine> ParseCatalogueLine(std::string_view line);
// With CR LF; the EpisodeName is written cleaned.
std::string FormatCatalogueLine(GameKind game, const PackageEntry& entry);
void AppendCatalogueLine(std::string& out, GameKind game, const PackageEntry& entry);

// Appends the entries of a whole catalogue file (header skipped) to the lists, in file
// order, painting progress per line from fraction 0.5 on.
void ReadCatalogueFile(std::string_view data, PackageCatalogue& lists, Host& host);

} // namespace gobshelf
