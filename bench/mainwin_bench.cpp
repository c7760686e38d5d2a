// Times what the main window asks of the core against the catalogue pass over the same
// collection, in the same run: building both trees' contents from 10,000 catalogue rows and 60
// installed episodes, and one pass of the main loop's work (the three existence tests, the
// state rules and the layout). Each figure is the best of several runs. Exits with 1 when
// building the trees costs more than a quarter of the catalogue pass.
#include "app/MainWindowLayout.h"
#include "app/MainWindowState.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CataloguePass.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "launch/PackageTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

// Must equal the sum of the four Place counts in MakeCollection (6000 + 1500 + 2000 + 500); main
// exits with 2 if the catalogue pass finds another number of rows.
constexpr int kArchives = 10000;
// Installed episode containers written for each game; with both games main expects 60.
constexpr int kInstalledPerGame = 30;
// Each of the three figures is the smallest of this many timed runs.
constexpr int kRuns = 7;
// Main-loop passes timed together in one run; the run's time is divided by this to give the cost
// of one pass.
constexpr int kPassesPerRun = 2000;

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes v little-endian into the four bytes starting at at, which must already exist in out: 152
// becomes 98 00 00 00 in hex.
void PutWord(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A container holding one episode.jk with the given title.
std::string EpisodeContainer(const std::string& title) {
    // The episode text is the quoted title and a type line, each ended by CR LF; for "Installed 0"
    // it is 23 bytes.
    const std::string episode = "\"" + title + "\"\r\nTYPE 1\r\n";
    // The one entry record starts at byte 16 and the entry's data at byte 152, so the whole
    // container is 152 bytes plus the episode text, 175 for "Installed 0".
    const std::size_t records = 16, data = records + 136;
    std::string out(data + episode.size(), '\0');
    out.replace(0, 4, "GOB ");
    PutWord(out, 4, 20);
    PutWord(out, 8, 12);
    PutWord(out, 12, 1);
    // The record holds the data's offset, then its length, then the entry name from byte 24 on;
    // the zero fill leaves the rest of the name's bytes zero.
    PutWord(out, records, static_cast<std::uint32_t>(data));
    PutWord(out, records + 4, static_cast<std::uint32_t>(episode.size()));
    out.replace(records + 8, 10, "episode.jk");
    out.replace(data, episode.size(), episode);
    return out;
}

// The levels folder with 10,000 archives (mostly Jedi Knight, a quarter of them mods) named by
// its .listing, and both games with 30 installed episodes each.
void MakeCollection(const std::string& root) {
    struct Place {
        GameKind Game;
        const char* Folder;
        int Count;
        bool Mods;
    };
    // The four counts add up to kArchives; made numbers the archives 0 to 9,999 across all four
    // folders, so every file and episode name is unique.
    const Place places[] = {{GameKind::JK, "JK", 6000, false},
                            {GameKind::JK, "JK/Mods", 1500, true},
                            {GameKind::MotS, "MotS", 2000, false},
                            {GameKind::MotS, "MotS/Mods", 500, true}};
    const std::string levels = root + "/levels";
    std::string listing(kListingHeader);
    listing += "\r\n";
    int made = 0;
    for (const Place& p : places) {
        fs::create_directories(fs::path(levels) / p.Folder);
        for (int i = 0; i < p.Count; ++i, ++made) {
            const std::string number = std::to_string(made);
            std::string fileName, archiveName, episodeName;
            // Mods keep type 128; other levels alternate between type 1 and 2 by their number,
            // e.g. number 7 gives type 2 and the file 2.The_Level_Number_7.rar.
            std::int32_t type = 128;
            if (p.Mods) {
                fileName = "mod_" + number + (p.Game == GameKind::JK ? ".gob.rar" : ".goo.rar");
                // A mod's catalogue name carries the Mods folder after a backslash, and its
                // episode name is the file name without .rar, e.g. mod_6000.gob for the first JK
                // mod.
                archiveName = "Mods\\" + fileName;
                episodeName = fileName.substr(0, fileName.size() - 4);
            } else {
                type = 1 + made % 2;
                episodeName = "The Level Number " + number;
                fileName = std::to_string(type) + ".The_Level_Number_" + number + ".rar";
                archiveName = fileName;
            }
            // Every archive is the same few bytes; only its name and its .listing line set it
            // apart.
            WriteBytes((fs::path(levels) / p.Folder / fileName).string(), "Rar!\x1a\x07\x01");
            listing += FormatCatalogueLine(p.Game, {archiveName, episodeName, type});
        }
    }
    // The listing is written once, after all 10,000 lines, opened by kListingHeader and a CR LF.
    WriteBytes(levels + "/.listing", listing);

    // Each game folder gets its executable, written as two bytes, and episode containers ep0 to
    // ep29 with the game's extension.
    for (const auto& [folder, exe, ext] :
         {std::tuple{"jk", "JK.EXE", ".gob"}, std::tuple{"mots", "JKM.EXE", ".goo"}}) {
        const std::string game = root + "/" + folder;
        fs::create_directories(game + "/Episode");
        WriteBytes(game + "/" + exe, "MZ");
        for (int i = 0; i < kInstalledPerGame; ++i)
            WriteBytes(game + "/Episode/ep" + std::to_string(i) + ext,
                       EpisodeContainer("Installed " + std::to_string(i)));
    }
}

// Wall-clock seconds for one call of work, read from the steady clock so changes to the system
// clock do not skew it.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The designed places of the main window's controls (their sizes are what the layout keeps).
MainWindowRects Designed() {
    // Every control sits at 0,0 with its designed width and height.
    MainWindowRects d{};
    const double sizes[kMainControlCount][2] = {
        {346, 24}, {28, 24},  {346, 24},  {28, 24},   {346, 24}, {28, 24},
        {110, 20}, {260, 20}, {374, 404}, {190, 28},  {190, 28}, {110, 28},
        {90, 28},  {90, 28},  {90, 28},   {268, 302}, {150, 20}, {80, 20}};
    for (std::size_t i = 0; i < kMainControlCount; ++i)
        d[i] = {0, 0, sizes[i][0], sizes[i][1]};
    return d;
}

} // namespace

int main() {
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl becomes the new folder's name; a
    // failure exits with 2, kept apart from the 1 that means a slow result.
    std::string tmpl = (fs::temp_directory_path() / "gobshelf-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    const std::string root = tmpl;
    MakeCollection(root);

    // A 1 MiB archiver image filled with one byte value.
    const std::vector<unsigned char> archiver(1u << 20, 0x90);
    AppState state;
    state.LevelsFolder = root + "/levels";
    state.JKExePath = root + "/jk/JK.EXE";
    state.MotSExePath = root + "/mots/JKM.EXE";
    state.DataFolder = root;
    state.ArchiverImage = archiver;
    NullHost host;

    // An untimed first pass fills the catalogue and the installed lists; if it does not find
    // exactly the built collection, or leaves files behind, main exits with 2 instead of timing
    // it.
    const CataloguePassReport first = RunCataloguePass(state, host);
    const std::size_t rows = state.Catalogue[0].size() + state.Catalogue[1].size();
    const std::size_t installed =
        state.InstalledEpisodes[0].size() + state.InstalledEpisodes[1].size();
    if (rows != kArchives || installed != 2 * kInstalledPerGame || !first.LeftFiles.empty()) {
        std::fprintf(stderr, "unexpected collection: %zu rows, %zu installed\n", rows, installed);
        return 2;
    }

    const MainWindowRects designed = Designed();
    std::vector<double> pass, trees, loop;
    // Set inside the timed tree build and checked after all runs: 8 + 10,000 + 2 + 60 = 10,070 for
    // this collection.
    std::size_t nodes = 0;
    double checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        pass.push_back(Seconds([&] {
            state.ProgressBase = 0;
            RunCataloguePass(state, host);
        }));
        trees.push_back(Seconds([&] {
            const PackageTrees built = BuildPackageTrees(state);
            nodes = built.PackageList.size() + built.EpisodeList.size();
        }));
        // Each run's time is divided by kPassesPerRun, so loop holds the cost of one pass.
        loop.push_back(Seconds([&] {
                           MainWindowControls controls;
                           for (int i = 0; i < kPassesPerRun; ++i) {
                               MainWindowInputs in;
                               // The chosen package cycles over stored JK mods 0 to 1,499, one
                               // index per pass, and the window width over 780 to 786, so the
                               // passes do not all see the same input.
                               in.Package =
                                   TreeNodeId::Stored(GameKind::JK, LevelKind::Mod, i % 1500);
                               in.Episode = TreeNodeId::Installed(GameKind::MotS, 3);
                               CheckMainWindowPaths(state, in);
                               UpdateMainWindowState(controls, state, state, in);
                               const MainWindowRects r =
                                   LayOutMainWindow(780 + i % 7, 520, designed);
                               // Summed so main can check afterwards that control 0 got a positive
                               // width.
                               checksum += r[0].Width;
                           }
                       }) /
                       kPassesPerRun);
    }
    // A tree count other than 10,070 or no positive width exits with 2 before any figure is
    // printed.
    if (nodes != 8 + kArchives + 2 + installed || checksum <= 0) return 2;
    // Best of kRuns: the smallest time of each kind.
    const double passTime = *std::min_element(pass.begin(), pass.end());
    const double treeTime = *std::min_element(trees.begin(), trees.end());
    const double loopTime = *std::min_element(loop.begin(), loop.end());

    std::printf("catalogue pass, %d archives, %zu installed: %8.3f ms\n", kArchives, installed,
                passTime * 1e3);
    std::printf("  tree contents, %zu nodes:            %8.3f ms   ratio to the pass %.4f\n", nodes,
                treeTime * 1e3, treeTime / passTime);
    std::printf("  one main-loop pass (paths, states, layout): %8.4f ms   ratio to the pass %.6f\n",
                loopTime * 1e3, loopTime / passTime);

    fs::remove_all(root);
    // Exits with 0 when the tree build takes at most a quarter of the pass, e.g. up to 50 ms
    // beside a 200 ms pass, and with 1 otherwise.
    return treeTime <= passTime / 4 ? 0 : 1;
}
