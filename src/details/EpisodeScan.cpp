#include "details/EpisodeScan.h"

#include "catalogue/CatalogueProgress.h"
#include "details/PackageLines.h"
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

// The lines of the entry as the container reader hands them out, the last one ending at the
// entry's end. The package position after the last line is kept in position.
template <class Visit>
void ForEachEntryLine(GobReader& package, const GobEntry& entry, std::int64_t& position,
                      Visit&& visit) {
    const std::string span = package.ReadBytes(
        entry.Offset, static_cast<std::size_t>(std::max<std::int32_t>(entry.Length, 0)));
    ForEachPackageLine(span, 0, static_cast<std::int64_t>(span.size()),
                       [&](std::string_view line, std::size_t after) {
                           position = entry.Offset + static_cast<std::int64_t>(after);
                           visit(line);
                       });
}

// The first episode.jk line is the quoted name; the lines after it, as far as the entry goes,
// carry the type and the levels.
void ReadEpisodeFile(GobReader& package, const GobEntry& entry, DetailsState& details,
                     std::int64_t& position) {
    std::string name;
    bool first = true;
    details.EpisodeLevelTable.clear();
    ForEachEntryLine(package, entry, position, [&](std::string_view line) {
        if (first) {
            name = EpisodeNameOfFirstLine(line);
            first = false;
            return;
        }
        if (const auto type = TypeOfEpisodeLine(line)) details.EpisodeType = *type;
        if (auto file = LevelFileOfEpisodeLine(line)) {
            LevelRow row;
            row.DisplayName = text::UpperAscii(*file);
            row.LevelFile = std::move(*file);
            details.EpisodeLevelTable.push_back(std::move(row));
        }
    });
    details.EpisodeName = name;
    details.EpisodeNameCaption = "Episode Name: " + name;
}

// The level file an entry below "jkl\" holds: the name after "jkl\" up to the first ".jkl".
std::optional<std::string> LevelFileOfEntryName(std::string_view name) {
    if (!text::IStartsWith(name, "jkl\\")) return std::nullopt;
    const std::size_t jkl = text::IFind(name, ".jkl");
    if (jkl == std::string_view::npos) return std::nullopt;
    return PlainFileName(name.substr(4, jkl + 4 - 4));
}

// The rows of the level table under a key made from their level file. Rows that share a key
// are chained through next_, so the index holds one entry per key and no list of its own.
class RowIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit RowIndex(std::size_t rows) {
        first_.reserve(rows);
        next_.reserve(rows);
    }

    // Rows are added in table order, each once.
    void Add(std::string key, std::size_t row) {
        if (lengths_.size() <= key.size()) lengths_.resize(key.size() + 1);
        lengths_[key.size()] = true;
        next_.resize(row + 1, kNone);
        const auto [at, added] = first_.try_emplace(std::move(key), row);
        if (!added) {
            next_[row] = at->second;
            at->second = row;
        }
    }
    // False when no key has that many characters: no look-up is needed.
    bool MayHold(std::size_t keyLength) const {
        return keyLength < lengths_.size() && lengths_[keyLength];
    }
    std::size_t First(const std::string& key) const {
        const auto at = first_.find(key);
        return at == first_.end() ? kNone : at->second;
    }
    std::size_t Next(std::size_t row) const { return next_[row]; }

private:
    std::unordered_map<std::string, std::size_t> first_;
    std::vector<std::size_t> next_;
    std::vector<bool> lengths_;
};

class ScanProgress {
public:
    ScanProgress(const GobReader& package, std::string_view fileName, Host& host)
        : host_(host), caption_("Reading " + std::string(fileName)),
          count_(static_cast<double>(package.Entries().size())),
          length_(static_cast<double>(package.FileLength())),
          red_(static_cast<int>(package.FileLength() % 256)) {}

    // After the visited-th entry of walk 1 or 2, with the package read up to position.
    void EntryDone(int walk, std::size_t visited, std::int64_t position) {
        if (visited % kPaintEvery != 0) return;
        const double share = static_cast<double>(visited) / count_;
        const double read = length_ > 0 ? static_cast<double>(position) / length_ : 0;
        if (walk == 1)
            host_.PaintProgress(0.25 + share / 4, red_, RoundToInt(share * 255),
                                RoundToInt(read * 255), caption_);
        else
            host_.PaintProgress(0.5 + share / 2, red_, RoundToInt(255 - share * 255),
                                RoundToInt(255 - read * 255), caption_);
    }

private:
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

DetailsState ScanEpisodePackage(GobReader& package, std::string_view packageFileName,
                                const std::unordered_map<std::string, int>& resourceNameCounts,
                                Host& host) {
    DetailsState details;

    const std::vector<GobEntry>& entries = package.Entries();
    auto& table = details.EpisodeLevelTable;
    ScanProgress progress(package, packageFileName, host);
    // Where the reading stands, for the progress colours: after the directory at first, then
    // after the last line read.
    std::int64_t position = package.Position();

    // Walk 1: clashes and the episode file.
    std::size_t visited = 0;
    for (const GobEntry& entry : entries) {
        const auto clash = resourceNameCounts.find(entry.Name);
        if (clash != resourceNameCounts.end() && clash->second > 0) {
            details.ResourceClash = true;
            details.ClashNames.insert(details.ClashNames.end(),
                                      static_cast<std::size_t>(clash->second), entry.Name);
        }
        if (text::IStartsWith(entry.Name, "episode.jk"))
            ReadEpisodeFile(package, entry, details, position);
        progress.EntryDone(1, ++visited, position);
    }
    details.GOBNameCaption =
        "File Name: " + std::string(packageFileName) + std::string(KindSuffix(details.EpisodeType));

    // Walk 2: the level files, found by their names without regard to case.
    RowIndex rowsByFile(table.size() + 16);
    for (std::size_t r = 0; r < table.size(); ++r)
        rowsByFile.Add(text::UpperAscii(table[r].LevelFile), r);
    std::string key;
    visited = 0;
    for (const GobEntry& entry : entries) {
        if (auto file = LevelFileOfEntryName(entry.Name)) {
            key = text::UpperAscii(*file);
            std::size_t r = rowsByFile.First(key);
            if (r == RowIndex::kNone) {
                r = table.size();
                rowsByFile.Add(key, r);
                table.push_back({*file, key, 0, 0});
            }
            for (; r != RowIndex::kNone; r = rowsByFile.Next(r)) {
                table[r].DataOffset = entry.Offset;
                table[r].DataLength = entry.Length;
            }
        }
        progress.EntryDone(2, ++visited, position);
    }

    // Walk 3: the strings file names the levels. Its keys match exactly, with case. Most of
    // its lines are the levels' texts, whose keys are longer than any level's: a key of a length
    // no level has is passed over without a look-up.
    RowIndex rowsByKey(table.size());
    for (std::size_t r = 0; r < table.size(); ++r)
        rowsByKey.Add(LevelKey(table[r].LevelFile), r);
    for (const GobEntry& entry : entries) {
        if (!text::IStartsWith(entry.Name, "misc\\cogstrings.uni")) continue;
        details.CogStringsOffset = entry.Offset;
        details.CogStringsLength = entry.Length;
        ForEachEntryLine(package, entry, position, [&](std::string_view line) {
            const auto cog = CogStringOfLine(text::TrimBlanks(line));
            if (!cog || !rowsByKey.MayHold(cog->Key.size())) return;
            key.assign(cog->Key);
            const bool blank = text::TrimBlanks(cog->Text).empty();
            for (std::size_t r = rowsByKey.First(key); r != RowIndex::kNone; r = rowsByKey.Next(r))
                table[r].DisplayName =
                    blank ? text::UpperAscii(table[r].LevelFile) : std::string(cog->Text);
        });
    }
    return details;
}

} // namespace gobshelf
