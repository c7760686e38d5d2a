// Times the search for the games that the first start runs: on a home without games (the cost
// every new player pays once) and on a home with a Steam library and a Wine prefix, beside the
// floor of one look-up of a program on PATH (the search makes two) in the same run. Each figure
// is the best of several runs. Exits with 1 when the search on the empty home takes more than
// 50 ms.
#include "BestOf.h"
#include "installs/InstallSearch.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

constexpr int kRuns = 15;

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Pe() {
    std::string bytes(512, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    return bytes;
}

// A Steam library with both games and a Wine prefix with a GOG install, below home.
void FillHome(const fs::path& home) {
    const fs::path steam = home / ".local/share/Steam/steamapps";
    Write(steam / "libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"" +
                                            (home / ".local/share/Steam").string() + "\" } }");
    Write(steam / "appmanifest_32380.acf", "\"AppState\" { \"installdir\" \"JK\" }");
    Write(steam / "appmanifest_32390.acf", "\"AppState\" { \"installdir\" \"MotS\" }");
    Write(steam / "common/JK/JediKnight.exe", Pe());
    Write(steam / "common/JK/Resource/Res2.gob", "GOB ");
    Write(steam / "common/MotS/JediKnightM.exe", Pe());
    Write(steam / "common/MotS/Resource/Jkmres.goo", "GOB ");
    Write(home / ".wine/drive_c/GOG Games/JK/JK.EXE", Pe());
    Write(home / ".wine/drive_c/GOG Games/JK/Resource/Res2.gob", "GOB ");
}

} // namespace

int main() {
    const auto folder = platform::MakeTempFolder({}, "gobshelf-bench-");
    if (!folder) return 2;
    const fs::path empty = fs::path(*folder) / "empty", full = fs::path(*folder) / "full";
    fs::create_directories(empty);
    FillHome(full);
    for (const char* name : {"WINEPREFIX", "OPENJKDF2_ROOT", "OPENJKMOTS_ROOT", "XDG_DATA_HOME"})
        ::unsetenv(name);

    std::size_t found = 0;
    const double floor = bench::BestMs(kRuns, [] { (void)platform::FindOnPath("openjkdf2"); });
    ::setenv("HOME", empty.c_str(), 1);
    const double none = bench::BestMs(
        kRuns, [&] { found += FindGameInstalls(PlacesOfThisSystem()).Installs.size(); });
    ::setenv("HOME", full.c_str(), 1);
    std::size_t inFull = 0;
    const double some = bench::BestMs(
        kRuns, [&] { inFull = FindGameInstalls(PlacesOfThisSystem()).Installs.size(); });
    (void)platform::RemoveTree(*folder);

    std::printf("find games, home without games:   %8.3f ms (%zu found)\n", none, found);
    std::printf("find games, Steam and Wine home:  %8.3f ms (%zu found)\n", some, inFull);
    std::printf("floor, one look-up on PATH:       %8.3f ms; empty home = %.1f floors\n", floor,
                none / std::max(floor, 1e-6));
    if (none > 50.0) {
        std::printf("the search on an empty home takes more than 50 ms\n");
        return 1;
    }
    return 0;
}
