// Reading an installed episode's package for the details window: its resource clashes, its
// episode file, its levels with their data locations and names, and where its strings lie.
#pragma once

#include "catalogue/GobReader.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gobshelf {

// Walks the open package three times, filling details from scratch:
//  1. every entry whose name (exact, with case) is in resourceNameCounts is a clash, listed as
//     often as the index holds it; each entry named "episode.jk..." gives the episode name, the
//     type and the levels it lists (a later one replaces the levels of an earlier one);
//  2. every "jkl\...jkl" entry gives its data location to the rows of that level file, or
//     adds a row of its own after the listed ones;
//  3. each "misc\cogstrings.uni..." entry gives the strings' location and the levels' names.
// The file caption is "File Name: ", packageFileName and the kind suffix of the episode's type.
// Progress is painted after every 100th entry of the first two walks ("Reading " + file name).
// The package stays open; nothing is read outside it.
DetailsState ScanEpisodePackage(GobReader& package, std::string_view packageFileName,
                                const std::unordered_map<std::string, int>& resourceNameCounts,
                                Host& host);

// The file name a package names, reduced to its last component: whatever precedes the last
// "/", "\" or ":" is dropped, so a name never leads out of the folder it is written into.
// None when nothing usable is left (empty, "." or "..").
std::optional<std::string> PlainFileName(std::string_view name);

// The episode name of episode.jk's first line: trimmed, without its enclosing quotes (its first
// and last character), trimmed again.
std::string EpisodeNameOfFirstLine(std::string_view line);
// The type number of a line that starts with "TYPE" (any case): the integer value from its
// sixth character on. None for any other line.
std::optional<std::int32_t> TypeOfEpisodeLine(std::string_view line);
// The level file of an episode.jk line that starts with a digit and holds "LEVEL" and ".jkl"
// (any case): the text after the first "LEVEL" up to the end of the first ".jkl", without the
// blanks and tabs around it, as a plain file name. None for any other line.
std::optional<std::string> LevelFileOfEpisodeLine(std::string_view line);
// " - Singleplayer" for type 1, " - Singleplayer & Multiplayer" for an odd type from 3 to
// 127, " - Multiplayer" for any other type above 1, nothing for 0 or less.
std::string_view KindSuffix(std::int32_t episodeType);

// One line of misc\cogstrings.uni, already trimmed, that starts with a double quote and holds
// at least four: the key between the first two quotes, the text between the third and fourth.
struct CogString {
    std::string_view Key;
    std::string_view Text;
};
std::optional<CogString> CogStringOfLine(std::string_view trimmedLine);

// The key under which misc\cogstrings.uni names a level file: the file name without its last
// four characters (".jkl"), in upper case.
std::string LevelKey(std::string_view levelFile);

// The clash names with repeats removed, each kept where it first occurs.
std::vector<std::string> DistinctClashNames(const std::vector<std::string>& clashNames);

} // namespace gobshelf
