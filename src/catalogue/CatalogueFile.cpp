/*
 * Reads and writes the lines of the .listing catalogue. ParseCatalogueLine splits a line at its
 * first and last byte 255, and AppendCatalogueLine writes the same layout back. Both pass the
 * episode name through one cleaning, so a name survives a round trip unchanged. ReadCatalogueFile
 * skips the header, walks the rest line by line painting progress, and appends each line that
 * parses to its game's list; lines that do not parse are dropped without a trace.
 */
#include "catalogue/CatalogueFile.h"

#include "catalogue/LevelsFolder.h"
#include "text/Text.h"

#include <charconv>

namespace gobshelf {

const std::string_view kListingHeader =
    "# File_Name                             Episode Name                            Level Type";

namespace {

bool BecomesBlank(char c) {
    return c == ' ' || c == kFieldSeparator || c == '\r' || c == '\n';
}

// Appends name cleaned (see CleanEpisodeName) to out.
void AppendCleanEpisodeName(std::string& out, std::string_view name) {
    // Trims first, then blanks the inner breaks. Example: "\xFF Dark\r\nForces " becomes "Dark
    // Forces", with CR and LF each turned into one blank.
    while (!name.empty() && BecomesBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && BecomesBlank(name.back()))
        name.remove_suffix(1);
    const std::size_t start = out.size();
    out += name;
    // Only the part just appended is scanned, so text already in out is untouched.
    for (auto c = out.begin() + static_cast<std::ptrdiff_t>(start); c != out.end(); ++c)
        if (BecomesBlank(*c)) *c = ' ';
}

} // namespace

std::string CleanEpisodeName(std::string_view name) {
    std::string out;
    AppendCleanEpisodeName(out, name);
    return out;
}

std::optional<CatalogueLine> ParseCatalogueLine(std::string_view line) {
    const std::size_t first = line.find(kFieldSeparator);
    const std::size_t last = line.rfind(kFieldSeparator);
    // first == last means exactly one separator. Splitting at the first and last separators lets
    // any stray separators in the middle stay inside the episode name.
    if (first == std::string_view::npos || first == last) return std::nullopt;
    const std::string_view field3 = line.substr(last + 1);

    CatalogueLine out;
    // Case-blind prefix test on the third field; MotS is tried before JK.
    if (text::IStartsWith(field3, "MotS"))
        out.Game = GameKind::MotS;
    else if (text::IStartsWith(field3, "JK"))
        out.Game = GameKind::JK;
    else
        return std::nullopt;

    out.Entry.ArchiveName = std::string(line.substr(0, first));
    // An unsafe name drops the whole line, not just the field.
    if (!IsSafeArchiveName(out.Entry.ArchiveName)) return std::nullopt;
    out.Entry.EpisodeName = CleanEpisodeName(line.substr(first + 1, last - first - 1));
    out.Entry.LevelType = text::DigitsValue(field3);
    return out;
}

void AppendCatalogueLine(std::string& out, GameKind game, const PackageEntry& entry) {
    out += entry.ArchiveName;
    out += kFieldSeparator;
    // Names arrive clean from the import and the reading; cleaning here as well keeps every
    // line whole whoever filled the lists.
    AppendCleanEpisodeName(out, entry.EpisodeName);
    out += kFieldSeparator;
    out += GameFolderName(game);
    char digits[16];
    // to_chars writes decimal digits with no terminator, so only digits up to written.ptr are
    // appended.
    const auto written = std::to_chars(digits, digits + sizeof digits, entry.LevelType);
    out.append(digits, written.ptr);
    out += "\r\n";
}

std::string FormatCatalogueLine(GameKind game, const PackageEntry& entry) {
    std::string line;
    AppendCatalogueLine(line, game, entry);
    return line;
}

void ReadCatalogueFile(std::string_view data, PackageCatalogue& lists, Host& host) {
    // A line ends at LF, with the CR before it dropped; the last line needs no line end.
    auto nextLine = [&](std::size_t& pos) {
        const std::size_t lf = data.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? data.size() : lf;
        std::string_view line = data.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = lf == std::string_view::npos ? data.size() : lf + 1;
        return line;
    };
    std::size_t pos = 0;
    // Empty data has no header to skip and yields no entries.
    if (pos < data.size()) nextLine(pos); // the header
    auto& jk = lists[GameIndex(GameKind::JK)];
    auto& mots = lists[GameIndex(GameKind::MotS)];
    std::string caption; // reused: one caption per line adds up over thousands of lines
    while (pos < data.size()) {
        const std::string_view line = nextLine(pos);
        // Runs from 0.5 to 0.6 over the file. For example, with pos at half of data the fraction
        // is 0.5 + 0.5 / 10 = 0.55.
        const double fraction =
            0.5 + (static_cast<double>(pos) / static_cast<double>(data.size())) / 10.0;
        caption.assign("Processing ").append(line);
        // The colour channels follow the line length, the position and the entry counts so far,
        // taken modulo 255.
        host.PaintProgress(fraction, static_cast<int>(line.size() % 255),
                           static_cast<int>(pos % 255),
                           static_cast<int>(mots.size() % 255 + jk.size()), caption);
        // Unparsable lines, including blank ones, are skipped without a note.
        if (auto parsed = ParseCatalogueLine(line))
            lists[GameIndex(parsed->Game)].push_back(std::move(parsed->Entry));
    }
}

} // namespace gobshelf
