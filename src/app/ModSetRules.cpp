/*
 * Matches a mod set's archive names against one game's catalogue and builds the set's one-line
 * summary. RowsOfModSet returns the matched row indexes in the set's order and lists unmatched
 * names as missing.
 */
#include "app/ModSetRules.h"

#include "catalogue/Episode.h"
#include "text/Text.h"

namespace gobshelf {

namespace {

// Letters in any case, "\" and "/" alike, blanks around ignored.
bool SameArchive(std::string_view a, std::string_view b) {
    a = text::TrimBlanks(a);
    b = text::TrimBlanks(b);
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        // A slash becomes a backslash before comparing, so " a/B.gob " equals "A\B.GOB".
        const char x = a[k] == '/' ? '\\' : text::UpperAscii(a[k]);
        const char y = b[k] == '/' ? '\\' : text::UpperAscii(b[k]);
        if (x != y) return false;
    }
    return true;
}

} // namespace

ModSetRows RowsOfModSet(const CatalogueState& catalogue, GameKind game,
                        const std::vector<std::string>& archives) {
    ModSetRows result;
    const auto& rows = catalogue.Catalogue[GameIndex(game)];
    for (const std::string& archive : archives) {
        bool found = false;
        // Only the first mod row with that archive counts; a row of another level kind does not
        // match.
        for (std::size_t r = 0; r < rows.size() && !found; ++r)
            if (SameArchive(rows[r].ArchiveName, archive) &&
                KindOfLevelType(rows[r].LevelType) == LevelKind::Mod) {
                found = true;
                result.Rows.push_back(static_cast<int>(r));
            }
        if (!found) result.Missing.push_back(archive);
    }
    return result;
}

std::string ModSetSummary(const std::vector<std::string>& episodeNames, std::size_t overrides) {
    // Example: names "A" and "B" with 1 override give "2 mods together: A, B; 1 file overridden".
    std::string out = std::to_string(episodeNames.size()) +
                      (episodeNames.size() == 1 ? " mod" : " mods together") + ": ";
    for (std::size_t k = 0; k < episodeNames.size(); ++k)
        out += (k ? ", " : "") + std::string(text::TrimBlanks(episodeNames[k]));
    out += "; ";
    out += overrides == 0   ? std::string("no file overridden")
           : overrides == 1 ? std::string("1 file overridden")
                            : std::to_string(overrides) + " files overridden";
    return out;
}

} // namespace gobshelf
