// Named mod sets, kept in the levels folder's ".modsets" (the catalogue pass leaves it alone):
// one set a line, "GAME<TAB>NAME<TAB>ARCHIVE<TAB>ARCHIVE...", GAME "JK" or "MotS", the archives
// in the player's order (the first wins), named as the catalogue names them. Written whole to a
// temporary file and renamed over the old one.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

inline constexpr char kModSetsName[] = ".modsets";

struct ModSet {
    GameKind Game = GameKind::JK;
    std::string Name;
    std::vector<std::string> Archives;
    bool operator==(const ModSet&) const = default;
};

// The sets the file's bytes hold; lines that are not sets are skipped.
std::vector<ModSet> ParseModSets(std::string_view bytes);
std::string FormatModSets(const std::vector<ModSet>& sets);

// The levels folder's sets (none when there is no file).
std::vector<ModSet> ReadModSets(const std::string& levels);
// Replaces the set of that game and name (compared without letter case) or adds it. False, with
// error set, when the file cannot be written; a name or archive holding a tab or a line end is
// refused.
bool SaveModSet(const std::string& levels, const ModSet& set, std::string& error);
// Removes the set; false when there was none of that name.
bool DeleteModSet(const std::string& levels, GameKind game, std::string_view name,
                  std::string& error);
// The set of that game and name, compared without letter case.
std::optional<ModSet> FindModSet(const std::vector<ModSet>& sets, GameKind game,
                                 std::string_view name);

} // namespace gobshelf
