// Times putting a set of three mods of 100 MiB each (stored, as Gobshelf files them) into the
// mod folder, with two files they share, against copying their three containers with cp in
// the same run. Each figure is the best of three. Exits with 1 when the set takes more than 1.5
// times the copy.
#include "BestOf.h"
#include "catalogue/CataloguePass.h"
#include "downloads/LibarchiveReader.h"
#include "launch/GameLaunch.h"
#include "launch/ModSet.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {} // namespace

int main() {
    const auto folder = platform::MakeTempFolder({}, "gobshelf-bench-");
    // Exits with 2 when the temporary folder cannot be made.
    if (!folder) return 2;
    const fs::path root = *folder;
    AppState state;
    state.LevelsFolder = (root / "levels").string();
    state.DataFolder = (root / "data").string();
    fs::create_directories(state.LevelsFolder);
    fs::create_directories(state.DataFolder);
    fs::create_directories(root / "originals");
    state.ArchiverImage = EmbeddedArchiver();
    state.Archives = &downloads::TheArchiveReader();

    std::vector<std::string> originals;
    // Three mods, each a container holding the two shared files, whose contents differ per mod,
    // and one 100 MiB noise file of its own seeded by k.
    for (int k = 0; k < 3; ++k) {
        const std::string name = "mod" + std::to_string(k) + ".gob";
        const std::string bytes =
            support::BuildGob({{"cog\\shared.cog", "from mod " + std::to_string(k)},
                               {"ui\\jkstrings.uni", "strings " + std::to_string(k)},
                               {"mat\\big" + std::to_string(k) + ".mat",
                                support::Noise(static_cast<unsigned>(k), 100u << 20)}});
        // The same bytes go to originals, which cp copies, and to the levels folder, which the
        // catalogue pass files.
        std::ofstream(root / "originals" / name, std::ios::binary) << bytes;
        std::ofstream(fs::path(state.LevelsFolder) / name, std::ios::binary) << bytes;
        originals.push_back((root / "originals" / name).string());
    }
    NullHost quiet;
    (void)RunCataloguePass(state, quiet);
    // Rows 0 to 2 of the first game's catalogue: the set takes every row, and any count other than
    // three exits with 2.
    std::vector<int> rows;
    for (std::size_t r = 0; r < state.Catalogue[0].size(); ++r)
        rows.push_back(static_cast<int>(r));
    if (rows.size() != 3) return 2;

    const std::string modFolder = ModFolderPath(state);
    bool prepared = true;
    // The first function puts the set in place and the second removes the mod folder and makes it
    // again, empty; prepared turns false if any round fails, and PrepareModSet still runs every
    // round because it is evaluated before prepared.
    const double set = bench::BestMs(
        3,
        [&] {
            std::string problem;
            prepared = PrepareModSet(state, GameKind::JK, rows, {}, problem) && prepared;
        },
        [&] {
            (void)platform::RemoveTree(modFolder);
            (void)platform::MakeFolder(modFolder);
        });
    const std::string copies = (root / "copies").string();
    const double copy = bench::BestMs(
        3,
        [&] {
            // cp gets all three originals and then the copies folder as its last argument;
            // SearchPath lets RunProcess find cp on the path, and its result is not checked.
            std::vector<std::string> argv = {"cp"};
            argv.insert(argv.end(), originals.begin(), originals.end());
            argv.push_back(copies);
            platform::ProcessOptions options;
            options.SearchPath = true;
            (void)platform::RunProcess(argv, options);
        },
        [&] {
            (void)platform::RemoveTree(copies);
            (void)platform::MakeFolder(copies);
        });
    (void)platform::RemoveTree(*folder);
    // A failed set exits with 2 after the temporary folder is removed, so no figure is printed for
    // it.
    if (!prepared) return 2;
    std::printf("a set of three mods, 300 MiB, into the mod folder: %8.1f ms\n", set);
    std::printf("cp of their three containers:                      %8.1f ms; set = %.2f x cp\n",
                copy, set / copy);
    // Exits with 1 when the set takes over 1.5 times the copy, e.g. over 450 ms beside a 300 ms
    // cp.
    return set > 1.5 * copy ? 1 : 0;
}
