// Times the catalogue pass over a levels folder of 10,000 archives (nothing to import) against a
// plain recursive walk of the same tree, and the resource index over containers holding 20,000
// names against plainly reading those files. Each figure is the best of several interleaved
// runs (the least disturbed by whatever else the machine is doing), printed beside its floor. Exits
// with 1 when the pass costs more than two walks.
#include "catalogue/CatalogueFile.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/GameIndexes.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

// The four places below hold 6000 + 1500 + 2000 + 500 archives, which is exactly this count, and
// main refuses to time anything unless the first pass catalogues this many entries.
constexpr int kArchives = 10000;
// The names are split evenly over the containers, 20000 / 4 = 5000 each, and main expects the
// built index to hold every one of them.
constexpr int kResourceNames = 20000;
constexpr int kResourceContainers = 4;
// Every measurement is taken this many times, with the three catalogue measurements interleaved in
// each round, and only the fastest of each is kept.
constexpr int kRuns = 11;

// The file is truncated and written in binary mode, so the bytes on disk are exactly the given
// bytes, with no line-ending translation.
void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The levels folder as years of use leave it: most archives in JK, mods and MotS fewer. The
// .listing names each archive once, in no particular order.
void MakeLevelsFolder(const std::string& levels) {
    // One subfolder of the levels folder: the game its archives belong to, how many archives to
    // create there, and whether they are mod packs or numbered levels.
    struct Place {
        GameKind Game;
        const char* Folder;
        int Count;
        bool Mods;
    };
    const Place places[] = {{GameKind::JK, "JK", 6000, false},
                            {GameKind::JK, "JK/Mods", 1500, true},
                            {GameKind::MotS, "MotS", 2000, false},
                            {GameKind::MotS, "MotS/Mods", 500, true}};
    // One list of catalogue lines per game, indexed through GameIndex, so that each game's lines
    // can be shuffled separately and then written as one block.
    std::vector<std::string> lines[2];
    // This counter runs across all places, so every number, and with it every file and episode
    // name, is unique in the whole folder.
    int made = 0;
    for (const Place& p : places) {
        fs::create_directories(fs::path(levels) / p.Folder);
        for (int i = 0; i < p.Count; ++i, ++made) {
            const std::string number = std::to_string(made);
            std::string fileName, archiveName, episodeName;
            std::int32_t type = 128;
            if (p.Mods) {
                // Mod packs keep type 128, and their episode name is the file name without its
                // last four characters: made = 7500 in JK/Mods gives "mod_pack_7500.gob.rar",
                // archived as "Mods\mod_pack_7500.gob.rar", with episode "mod_pack_7500.gob".
                fileName =
                    "mod_pack_" + number + (p.Game == GameKind::JK ? ".gob.rar" : ".goo.rar");
                archiveName = "Mods\\" + fileName;
                episodeName = fileName.substr(0, fileName.size() - 4);
            } else {
                // The type alternates with the running number: made = 0 gives type 1 and
                // "1.The_Level_Number_0.rar", and made = 1 gives type 2.
                type = 1 + made % 2;
                episodeName = "The Level Number " + number;
                fileName = std::to_string(type) + ".The_Level_Number_" + number + ".rar";
                archiveName = fileName;
            }
            // Each archive holds only these few bytes, so the tree's cost lies in its number of
            // entries rather than its size.
            WriteBytes((fs::path(levels) / p.Folder / fileName).string(), "Rar!\x1a\x07\x01");
            lines[GameIndex(p.Game)].push_back(
                FormatCatalogueLine(p.Game, {archiveName, episodeName, type}));
        }
    }
    // A fixed seed gives the same shuffled .listing on every run of the benchmark, so results stay
    // comparable.
    std::mt19937 random(42);
    std::string listing(kListingHeader);
    listing += "\r\n";
    // All of the first game's lines come before the second's, and each game's block is in shuffled
    // order.
    for (auto& game : lines) {
        std::shuffle(game.begin(), game.end(), random);
        for (const std::string& line : game)
            listing += line;
    }
    WriteBytes(levels + "/.listing", listing);
}

// Stores v as four little-endian bytes starting at at, so 0x12345678 becomes 78 56 34 12; the
// string must already be long enough.
void PutWord(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A container of count entries of 16 bytes each, names like a game's own resources.
std::string MakeContainer(int first, int count) {
    // The records start right after the count word that is written at offset 12.
    const std::size_t records = 20 - 4;
    // Data begins after count records of 136 bytes each; for 5000 entries that is 16 + 680000 =
    // 680016.
    const std::size_t data = records + 136u * static_cast<std::size_t>(count);
    // Each entry gets 16 data bytes, and since the buffer starts zero-filled, the entry data stays
    // zero and each name is NUL-padded within its record.
    std::string out(data + 16u * static_cast<std::size_t>(count), '\0');
    out.replace(0, 4, "GOB ");
    PutWord(out, 4, 20);
    PutWord(out, 8, 12);
    PutWord(out, 12, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        // Record i holds its data offset, its size (16), and from byte 8 its name; with first =
        // 5000 and i = 0 the name is "mat\texture_5000.mat".
        const std::size_t rec = records + 136u * static_cast<std::size_t>(i);
        PutWord(out, rec, static_cast<std::uint32_t>(data + 16u * static_cast<std::size_t>(i)));
        PutWord(out, rec + 4, 16);
        const std::string name = "mat\\texture_" + std::to_string(first + i) + ".mat";
        out.replace(rec + 8, name.size(), name);
    }
    return out;
}

// Wall time in seconds on the monotonic clock.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fastest run; v is never empty here because each vector gets kRuns entries.
double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Counts the files by recursing through platform::ListFolder; this walk is the floor that the exit
// status compares the pass against.
std::size_t WalkWithSizes(const std::string& folder) {
    std::size_t files = 0;
    for (const platform::FolderEntry& e : platform::ListFolder(folder))
        files += e.IsFolder ? WalkWithSizes(platform::JoinPath(folder, e.Name)) : 1;
    return files;
}

// A second reference walk through std::filesystem, only printed and never part of the exit status.
std::size_t WalkNamesOnly(const std::string& folder) {
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        files += e.is_directory() ? 0 : 1;
    return files;
}

} // namespace

int main() {
    // Exit code 2 marks a setup failure, kept apart from 1, which means the pass was too slow.
    const std::optional<std::string> made = platform::MakeTempFolder({}, "gobshelf-bench-");
    if (!made) return 2;
    const std::string root = *made;
    const std::string levels = root + "/levels";
    const std::string data = root + "/data";
    fs::create_directories(data);
    MakeLevelsFolder(levels);

    // A stand-in for the carried archiver (a pass with nothing to import does not write it).
    const std::vector<unsigned char> archiver(1u << 20, 0x90);
    AppState state;
    state.LevelsFolder = levels;
    state.DataFolder = data;
    state.ArchiverImage = archiver;
    NullHost host;

    // A first pass sorts .listing; the timed ones then find everything in place.
    const CataloguePassReport first = RunCataloguePass(state, host);
    // The pass must have catalogued all 10000 archives in a single round with nothing left over;
    // otherwise the timed passes would measure a different workload, so the run stops with 2.
    const std::size_t entries = state.Catalogue[0].size() + state.Catalogue[1].size();
    if (entries != kArchives || first.Rounds != 1 || !first.LeftFiles.empty()) {
        std::fprintf(stderr, "unexpected first pass: %zu entries, %d rounds, %zu left\n", entries,
                     first.Rounds, first.LeftFiles.size());
        return 2;
    }

    // Interleaving the three measurements in each round spreads any change in machine load over
    // all of them alike.
    std::vector<double> pass, walkSizes, walkNames;
    for (int run = 0; run < kRuns; ++run) {
        walkSizes.push_back(Seconds([&] { WalkWithSizes(levels); }));
        walkNames.push_back(Seconds([&] { WalkNamesOnly(levels); }));
        pass.push_back(Seconds([&] {
            // ProgressBase is reset before each timed pass so that each one starts from the same
            // value as the first pass did.
            state.ProgressBase = 0;
            RunCataloguePass(state, host);
        }));
    }
    const double passTime = Best(pass);
    const double sizesTime = Best(walkSizes);
    const double namesTime = Best(walkNames);

    // Resource index: JK.EXE beside a Resource folder of containers.
    const std::string game = root + "/game";
    fs::create_directories(game + "/Resource");
    WriteBytes(game + "/JK.EXE", "MZ");
    std::vector<std::string> containers;
    for (int c = 0; c < kResourceContainers; ++c) {
        // per = 5000, so container c holds names c*5000 to c*5000+4999; the four ranges never
        // overlap, which is why the index can reach 20000.
        const int per = kResourceNames / kResourceContainers;
        containers.push_back(game + "/Resource/Res" + std::to_string(c) + ".gob");
        WriteBytes(containers.back(), MakeContainer(c * per, per));
    }
    // A separate state that gets only the executable's path; the index is rebuilt into it on every
    // run.
    AppState indexState;
    indexState.JKExePath = game + "/JK.EXE";
    std::vector<double> index, reads;
    for (int run = 0; run < kRuns; ++run) {
        // Summing and checking the sizes keeps the result of every read in use.
        reads.push_back(Seconds([&] {
            std::size_t bytes = 0;
            for (const std::string& c : containers)
                bytes += platform::ReadWholeFile(c)->size();
            if (bytes == 0) std::abort();
        }));
        index.push_back(Seconds([&] { BuildResourceIndex(indexState, host); }));
    }
    // The index must hold every distinct name after the runs, or the timing measured something
    // else.
    if (indexState.ResourceIndex.size() != kResourceNames) return 2;
    const double indexTime = Best(index);
    const double readTime = Best(reads);

    // Only this ratio against the walk with sizes decides the exit status; the other two ratios
    // are informational.
    const double ratio = passTime / sizesTime;
    std::printf("catalogue pass, %d archives:     %8.2f ms\n", kArchives, passTime * 1e3);
    std::printf("  walk of the tree with sizes:    %8.2f ms   ratio %.2f (must be <= 2)\n",
                sizesTime * 1e3, ratio);
    std::printf("  walk of the tree, names only:   %8.2f ms   ratio %.2f\n", namesTime * 1e3,
                passTime / namesTime);
    std::printf("resource index, %d names:      %8.2f ms\n", kResourceNames, indexTime * 1e3);
    std::printf("  reading the %d containers:      %8.2f ms   ratio %.2f\n", kResourceContainers,
                readTime * 1e3, indexTime / readTime);

    (void)platform::RemoveTree(root);
    return ratio <= 2.0 ? 0 : 1;
}
