#include "details/EpisodeScan.h"

#include "catalogue/CatalogueProgress.h"
#include "text/Text.h"

#include <algorithm>
#include <unordered_set>

namespace gobshelf {

namespace {

constexpr std::size_t kPaintEvery = 100;

std::string_view TrimBlanksAndTabs(std::string_view s) {
    s = text::TrimBlanks(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The first episode.jk line is the quoted name; the lines after it, as far as the entry goes,
// carry the type and the levels.
void ReadEpisodeFile(GobReader& package, const GobEntry& entry, DetailsState& details) {
    const std::string first = package.ReadFirstLine(entry).value_or(std::string());
    details.EpisodeNameCaption = "Episode Name: " + EpisodeNameOfFirstLine(first);
    details.EpisodeLevelTable.clear();
    const std::vector<std::string> lines = package.ReadLines(entry);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (const auto type = TypeOfEpisodeLine(lines[i])) details.EpisodeType = *type;
        if (auto file = LevelFileOfEpisodeLine(lines[i])) {
            LevelRow row;
            row.DisplayName = text::UpperAscii(*file);
            row.LevelFile = std::move(*file);
            details.EpisodeLevelTable.push_back(std::move(row));
        }
    }
}

// The level file an entry below "jkl\" holds: the name after "jkl\" up to the first ".jkl".
std::optional<std::string> LevelFileOfEntryName(std::string_view name) {
    if (!text::IStartsWith(name, "jkl\\")) return std::nullopt;
    const std::size_t jkl = text::IFind(name, ".jkl");
    if (jkl == std::string_view::npos) return std::nullopt;
    return PlainFileName(name.substr(4, jkl + 4 - 4));
}

class ScanProgress {
public:
    ScanProgress(const GobReader& package, std::string_view fileName, Host& host)
        : package_(package), host_(host), caption_("Reading " + std::string(fileName)),
          count_(static_cast<double>(package.Entries().size())),
          length_(static_cast<double>(package.FileLength())),
          red_(static_cast<int>(package.FileLength() % 256)) {}

    // After the visited-th entry of walk 1 or 2.
    void EntryDone(int walk, std::size_t visited) {
        if (visited % kPaintEvery != 0) return;
        const double share = static_cast<double>(visited) / count_;
        const double read = length_ > 0 ? static_cast<double>(package_.Position()) / length_ : 0;
        if (walk == 1)
            host_.PaintProgress(0.25 + share / 4, red_, RoundToInt(share * 255),
                                RoundToInt(read * 255), caption_);
        else
            host_.PaintProgress(0.5 + share / 2, red_, RoundToInt(255 - share * 255),
                                RoundToInt(255 - read * 255), caption_);
    }

private:
    const GobReader& package_;
    Host& host_;
    std::string caption_;
    double count_;
    double length_;
    int red_;
};

} // namespace

std::optional<std::string> PlainFileName(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return std::string(name);
}

std::string EpisodeNameOfFirstLine(std::string_view line) {
    line = text::TrimBlanks(line);
    if (line.size() < 2) return {};
    return std::string(text::TrimBlanks(line.substr(1, line.size() - 2)));
}

std::optional<std::int32_t> TypeOfEpisodeLine(std::string_view line) {
    if (!text::IStartsWith(line, "TYPE")) return std::nullopt;
    return text::IntegerValue(line.size() > 5 ? line.substr(5) : std::string_view());
}

std::optional<std::string> LevelFileOfEpisodeLine(std::string_view line) {
    if (line.empty() || line.front() < '0' || line.front() > '9') return std::nullopt;
    const std::size_t level = text::IFind(line, "LEVEL");
    const std::size_t jkl = text::IFind(line, ".jkl");
    if (level == std::string_view::npos || jkl == std::string_view::npos) return std::nullopt;
    // A ".jkl" that ends before the "LEVEL" does leaves no name between them.
    const std::size_t from = level + 5;
    const std::size_t to = jkl + 4;
    if (to <= from) return std::nullopt;
    return PlainFileName(TrimBlanksAndTabs(line.substr(from, to - from)));
}

std::string_view KindSuffix(std::int32_t episodeType) {
    if (episodeType == 1) return " - Singleplayer";
    if (episodeType >= 3 && episodeType <= 127 && episodeType % 2 != 0)
        return " - Singleplayer & Multiplayer";
    if (episodeType > 1) return " - Multiplayer";
    return {};
}

std::optional<CogString> CogStringOfLine(std::string_view line) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    std::size_t quotes[4] = {0, 0, 0, 0};
    std::size_t found = 0;
    for (std::size_t at = 0; found < 4; ++at) {
        at = line.find('"', at);
        if (at == std::string_view::npos) return std::nullopt;
        quotes[found++] = at;
    }
    return CogString{line.substr(quotes[0] + 1, quotes[1] - quotes[0] - 1),
                     line.substr(quotes[2] + 1, quotes[3] - quotes[2] - 1)};
}

std::string LevelKey(std::string_view levelFile) {
    return text::UpperAscii(levelFile.substr(0, levelFile.size() >= 4 ? levelFile.size() - 4 : 0));
}

std::vector<std::string> DistinctClashNames(const std::vector<std::string>& clashNames) {
    std::vector<std::string> distinct;
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : clashNames)
        if (seen.insert(name).second) distinct.push_back(name);
    return distinct;
}

void ScanEpisodePackage(GobReader& package, std::string_view packageFileName,
                        const std::unordered_map<std::string, int>& resourceNameCounts,
                        DetailsState& details, Host& host) {
    details.EpisodeLevelTable.clear();
    details.EpisodeType = 0;
    details.CogStringsOffset = 0;
    details.CogStringsLength = 0;
    details.ResourceClash = false;
    details.ClashNames.clear();
    details.EpisodeNameCaption.clear();

    const std::vector<GobEntry>& entries = package.Entries();
    auto& table = details.EpisodeLevelTable;
    ScanProgress progress(package, packageFileName, host);

    // Walk 1: clashes and the episode file.
    std::size_t visited = 0;
    for (const GobEntry& entry : entries) {
        const auto clash = resourceNameCounts.find(entry.Name);
        if (clash != resourceNameCounts.end() && clash->second > 0) {
            details.ResourceClash = true;
            details.ClashNames.insert(details.ClashNames.end(),
                                      static_cast<std::size_t>(clash->second), entry.Name);
        }
        if (text::IStartsWith(entry.Name, "episode.jk")) ReadEpisodeFile(package, entry, details);
        progress.EntryDone(1, ++visited);
    }
    details.GOBNameCaption =
        "File Name: " + std::string(packageFileName) + std::string(KindSuffix(details.EpisodeType));

    // Walk 2: the level files, found by their names without regard to case.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsByFile;
    for (std::size_t r = 0; r < table.size(); ++r)
        rowsByFile[text::UpperAscii(table[r].LevelFile)].push_back(r);
    visited = 0;
    for (const GobEntry& entry : entries) {
        if (auto file = LevelFileOfEntryName(entry.Name)) {
            std::vector<std::size_t>& rows = rowsByFile[text::UpperAscii(*file)];
            if (rows.empty()) {
                rows.push_back(table.size());
                LevelRow row;
                row.DisplayName = text::UpperAscii(*file);
                row.LevelFile = std::move(*file);
                table.push_back(std::move(row));
            }
            for (std::size_t r : rows) {
                table[r].DataOffset = entry.Offset;
                table[r].DataLength = entry.Length;
            }
        }
        progress.EntryDone(2, ++visited);
    }

    // Walk 3: the strings file names the levels. Its keys match exactly, with case.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsByKey;
    for (std::size_t r = 0; r < table.size(); ++r)
        rowsByKey[LevelKey(table[r].LevelFile)].push_back(r);
    for (const GobEntry& entry : entries) {
        if (!text::IStartsWith(entry.Name, "misc\\cogstrings.uni")) continue;
        details.CogStringsOffset = entry.Offset;
        details.CogStringsLength = entry.Length;
        for (const std::string& line : package.ReadLines(entry)) {
            const auto cog = CogStringOfLine(text::TrimBlanks(line));
            if (!cog) continue;
            const auto rows = rowsByKey.find(std::string(cog->Key));
            if (rows == rowsByKey.end()) continue;
            for (std::size_t r : rows->second)
                table[r].DisplayName = text::TrimBlanks(cog->Text).empty()
                                           ? text::UpperAscii(table[r].LevelFile)
                                           : std::string(cog->Text);
        }
    }
}

} // namespace gobshelf
