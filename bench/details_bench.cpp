// Times the details window's reading of an installed package. The scan of a package of 5,000
// entries (200 levels, a strings file of 2,000 lines) against a resource index of 20,000 names
// is set beside reading that package's directory with the container reader; the inspection of
// one level of 1 MB with 50 player templates beside plainly reading the level's bytes. Each
// figure is the best of several interleaved runs. Exits with 1 when either costs more than three
// times its floor (the aim).
#include "catalogue/GobReader.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "details/EpisodeScan.h"
#include "details/LevelInspection.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

// Total entries in the package: 1 episode file, 200 level files, 1 strings file, and 4798 filler
// entries.
constexpr int kEntries = 5000;
constexpr int kLevels = 200;
// That is ten lines per level: a display name and nine texts.
constexpr int kStringLines = 2000;
constexpr int kResourceNames = 20000;
constexpr int kTemplates = 50;
// The big level grows until it reaches 1 MiB (1048576 bytes).
constexpr std::size_t kLevelBytes = 1u << 20;
// More runs than the catalogue benchmark, since each measurement here is short.
constexpr int kRuns = 21;

// The name and the bytes of one entry in a generated container.
struct Entry {
    std::string Name;
    std::string Data;
};

void PutWord(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The usual layout: header, count, records, then the data in entry order.
std::string MakeContainer(const std::vector<Entry>& entries) {
    // Header words sit at offsets 0, 4, 8 and 12, so the first record starts at 16.
    const std::size_t records = 16;
    // Running data offset: it starts after all the 136-byte records and advances by each entry's
    // size, so the recorded offsets match the order in which the data is appended below.
    std::size_t data = records + 136 * entries.size();
    // Only the header and records are allocated here; zero fill pads every name within its record.
    std::string out(data, '\0');
    out.replace(0, 4, "GOB ");
    PutWord(out, 4, 20);
    PutWord(out, 8, 12);
    PutWord(out, 12, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t rec = records + 136 * i;
        PutWord(out, rec, static_cast<std::uint32_t>(data));
        PutWord(out, rec + 4, static_cast<std::uint32_t>(entries[i].Data.size()));
        out.replace(rec + 8, entries[i].Name.size(), entries[i].Name);
        data += entries[i].Data.size();
    }
    for (const Entry& e : entries)
        out += e.Data;
    return out;
}

// The same names that main puts in the resource-name counts, so any entry named ResourceName(i)
// with i < 20000 is a clash.
std::string ResourceName(int i) {
    return "mat\\texture_" + std::to_string(i) + ".mat";
}

// Level i is called "level" + (1000 + i), so the names run from level1000 to level1199.
std::string LevelName(int i) {
    return "level" + std::to_string(1000 + i);
}

// A package as a big episode leaves it: its episode file, a level file per level, the strings
// (a name and nine texts per level) and thousands of textures and cogs, one in ten of them
// replacing a game's own.
std::vector<Entry> MakeEpisodeEntries() {
    std::vector<Entry> entries;
    std::string episode = "\"A Very Long Episode\"\r\n\r\nTYPE 1\r\n\r\nSEQ 200\r\n\r\n";
    // Entry numbers step by ten: i = 0 writes "10: 0 1 LEVEL level1000.jkl 0 0 -1 -1", and the
    // last line is numbered 2000.
    for (int i = 0; i < kLevels; ++i)
        episode +=
            std::to_string(10 * (i + 1)) + ": 0 1 LEVEL " + LevelName(i) + ".jkl 0 0 -1 -1\r\n";
    episode += "\r\nend\r\n";
    entries.push_back({"episode.jk", episode});
    for (int i = 0; i < kLevels; ++i)
        entries.push_back({"jkl\\" + LevelName(i) + ".jkl", "World things 500\r\n"});
    std::string strings = "MSGS " + std::to_string(kStringLines) + "\r\n";
    for (int line = 0; line < kStringLines; ++line) {
        const int level = line / (kStringLines / kLevels);
        const int text = line % (kStringLines / kLevels);
        if (text == 0)
            strings += "\"LEVEL" + std::to_string(1000 + level) + "\" 0 \"The Level Number " +
                       std::to_string(level) + "\"\r\n";
        else
            strings += '"' + LevelName(level) + "_text_0" + std::to_string(text) +
                       "\" 0 \"A line of the level's briefing\"\r\n";
    }
    entries.push_back({"misc\\cogstrings.uni", strings});
    // After 202 fixed entries, i runs from 0 to 4797; every i divisible by 10 takes a resource
    // name, which gives 480 clashes, the number main checks for.
    for (int i = 0; static_cast<int>(entries.size()) < kEntries; ++i)
        entries.push_back({i % 10 == 0 ? ResourceName(i) : "mat\\own_" + std::to_string(i) + ".mat",
                           "0123456789abcdef"});
    return entries;
}

// A level of 1 MB: 50 player templates among others, the World things line, then thing lines.
std::string MakeBigLevel() {
    // Within the templates section, 50 player templates are followed by 200 ghost templates.
    std::string level = "JK LEVEL\r\n\r\nSECTION: TEMPLATES\r\n";
    for (int t = 0; t < kTemplates; ++t)
        level += "walkplayer" + std::to_string(t) +
                 "       _walkplayer       type=player thingflags=0x20000001 light=0.2\r\n";
    for (int t = 0; t < 200; ++t)
        level += "ghost" + std::to_string(t) + "       _decor       type=ghost move=none\r\n";
    // The count on this line, 9000, is what the inspection check expects, whatever number of thing
    // lines follows it.
    level += "\r\nSECTION: THINGS\r\n\r\nWorld things 9000\r\n";
    // Thing lines are appended until the text is at least kLevelBytes long, so the level ends
    // slightly over 1 MiB.
    for (int n = 0; level.size() < kLevelBytes; ++n) {
        // Every twentieth thing uses a player template, for example n = 20 uses walkplayer20; the
        // others cycle through the ghosts.
        const std::string name = n % 20 == 0 ? "walkplayer" + std::to_string(n % kTemplates)
                                             : "ghost" + std::to_string(n % 200);
        level += std::to_string(n) + ": " + name + " " + name +
                 " 0.123456 -1.234567 0.050000 0.000000 90.000000 0.000000 12 "
                 "thingflags=0x1 sector=12\r\n";
    }
    return level;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main() {
    // mkdtemp replaces the trailing XXXXXX in place, which works because std::string's data() is
    // writable.
    std::string tmpl = (fs::temp_directory_path() / "gobshelf-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    const std::string root = tmpl;

    // Each resource name is counted once; the reservation avoids rehashing while the 20000 names
    // go in.
    std::unordered_map<std::string, int> resourceNameCounts;
    resourceNameCounts.reserve(kResourceNames);
    for (int i = 0; i < kResourceNames; ++i)
        ++resourceNameCounts[ResourceName(i)];

    const std::string episodePath = root + "/episode.gob";
    // The package is written once and reread by every run.
    WriteBytes(episodePath, MakeContainer(MakeEpisodeEntries()));

    NullHost host;
    DetailsState details;
    std::vector<double> directory, scan, lookups;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh reader each run, so that every directory read starts from an unopened reader.
        GobReader reader;
        directory.push_back(Seconds([&] {
            if (!reader.Open(episodePath)) std::abort();
        }));
        // The scan uses the reader opened just before, so opening the directory is timed
        // separately from the scan.
        scan.push_back(Seconds([&] {
            details = ScanEpisodePackage(reader, "episode.gob", resourceNameCounts, host);
        }));
        // The clash look-ups on their own, right after a fresh read of the directory as above.
        GobReader again;
        // Opened outside any timer, so the look-up figure holds the hash look-ups alone.
        if (!again.Open(episodePath)) std::abort();
        // Counts entries whose names are in the index; 480 are expected, and zero aborts.
        lookups.push_back(Seconds([&] {
            std::size_t found = 0;
            for (const GobEntry& e : again.Entries())
                found += resourceNameCounts.count(e.Name);
            if (found == 0) std::abort();
        }));
    }
    // Checks the last scan: 200 rows, the last named from its strings line, a level with data, and
    // (5000 - 200 - 2 + 9) / 10 = 480 clashes.
    if (details.EpisodeLevelTable.size() != kLevels ||
        details.EpisodeLevelTable.back().DisplayName != "The Level Number 199" ||
        details.EpisodeLevelTable.back().DataLength == 0 ||
        details.ClashNames.size() != (kEntries - kLevels - 2 + 9) / 10) {
        std::fprintf(stderr, "unexpected scan: %zu levels, %zu clashes\n",
                     details.EpisodeLevelTable.size(), details.ClashNames.size());
        return 2;
    }

    // The inspection: the level inside a package with its strings, and the level on its own.
    const std::string level = MakeBigLevel();
    const std::string levelPath = root + "/level.jkl";
    WriteBytes(levelPath, level);
    // A one-level package whose strings file holds exactly two texts, the count the inspection
    // check requires.
    const std::vector<Entry> levelEntries = {
        {"episode.jk", "\"Big\"\r\n10: 0 1 LEVEL big.jkl 0 0 -1 -1\r\n"},
        {"jkl\\big.jkl", level},
        {"misc\\cogstrings.uni", "\"big_text_00\" 0 \"^Big\"\r\n\"big_text_01\" 0 \"Level\"\r\n"},
    };
    const std::string levelPackagePath = root + "/big.gob";
    WriteBytes(levelPackagePath, MakeContainer(levelEntries));
    GobReader reader;
    if (!reader.Open(levelPackagePath)) return 2;
    // Scanned once, untimed, to obtain the level's row and the strings offset and length that
    // InspectLevel takes.
    details = ScanEpisodePackage(reader, "big.gob", resourceNameCounts, host);
    reader.Close();
    // at(0) throws if the scan found no level.
    const LevelRow row = details.EpisodeLevelTable.at(0);

    std::vector<double> plainRead, inspect, readAndInspect;
    LevelInspection seen;
    for (int run = 0; run < kRuns; ++run) {
        // The floor: reading the bare level file, whose size must equal the generated text.
        plainRead.push_back(Seconds([&] {
            if (platform::ReadWholeFile(levelPath)->size() != level.size()) std::abort();
        }));
        // The package is read outside the timer, so the inspection figure covers only InspectLevel
        // on bytes already in memory.
        const std::string package = *platform::ReadWholeFile(levelPackagePath);
        inspect.push_back(Seconds([&] {
            seen = InspectLevel(package, row, details.CogStringsOffset, details.CogStringsLength,
                                false);
        }));
        // Reading plus inspecting is printed for reference and does not affect the exit status.
        readAndInspect.push_back(Seconds([&] {
            const std::string bytes = *platform::ReadWholeFile(levelPackagePath);
            seen =
                InspectLevel(bytes, row, details.CogStringsOffset, details.CogStringsLength, false);
        }));
    }
    // 9000 comes from the World things line, and two texts come from the strings file.
    if (seen.Counts.WorldThings != 9000 || seen.Counts.Walkplayers == 0 || seen.Texts.size() != 2) {
        std::fprintf(stderr, "unexpected inspection: %d things, %d walkplayers, %zu texts\n",
                     seen.Counts.WorldThings, seen.Counts.Walkplayers, seen.Texts.size());
        return 2;
    }

    // The exit status depends only on these two ratios; the look-up ratio is printed for
    // reference.
    const double scanRatio = Best(scan) / Best(directory);
    const double inspectRatio = Best(inspect) / Best(plainRead);
    std::printf("package scan, %d entries, %d levels:   %8.3f ms\n", kEntries, kLevels,
                Best(scan) * 1e3);
    std::printf("  reading its directory:              %8.3f ms   ratio %.2f (aim: <= 3)\n",
                Best(directory) * 1e3, scanRatio);
    std::printf("  its %d clash look-ups alone:      %8.3f ms   ratio %.2f\n", kEntries,
                Best(lookups) * 1e3, Best(lookups) / Best(directory));
    std::printf("level inspection, %zu bytes, %d walkplayers: %8.3f ms\n", level.size(),
                seen.Counts.Walkplayers, Best(inspect) * 1e3);
    std::printf("  reading the level's bytes:          %8.3f ms   ratio %.2f (aim: <= 3)\n",
                Best(plainRead) * 1e3, inspectRatio);
    std::printf("  reading the package and inspecting: %8.3f ms   ratio %.2f\n",
                Best(readAndInspect) * 1e3, Best(readAndInspect) / Best(plainRead));

    fs::remove_all(root);
    return scanRatio <= 3.0 && inspectRatio <= 3.0 ? 0 : 1;
}
