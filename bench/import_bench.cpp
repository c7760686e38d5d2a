// Times the catalogue pass over 50 downloads as released (a ZIP file of about 2 MB each,
// holding a package and its readme) against its floor: unzipping the same downloads with
// bsdtar and filing the unzipped packages with the pass as bare drops. Each side runs on a
// fresh copy, alternating, several times; the figures are the best runs. Exits with 1 when the
// downloads cost more than 1.5 times the floor.
#include "catalogue/CataloguePass.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

constexpr int kDownloads = 50;
constexpr std::size_t kPackageBytes = 2u << 20;
constexpr int kRuns = 5;

class QuietHost : public Host {
public:
    void ShowLoading(double) override {}
    void PaintProgress(double, int, int, int, const std::string&) override {}
    void HideLoading() override {}
    void ProcessPendingEvents() override {}
    void ShowMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "import_bench: the pass said: %s\n", text.c_str());
    }
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double Seconds(const std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One catalogue pass over levels; false when something was left unfiled.
bool Pass(const fs::path& levels, const fs::path& data) {
    AppState state;
    state.LevelsFolder = levels.string();
    state.DataFolder = data.string();
    state.ArchiverImage = EmbeddedArchiver();
    state.Archives = &downloads::TheArchiveReader();
    QuietHost host;
    const CataloguePassReport report = RunCataloguePass(state, host);
    return report.LeftFiles.empty() && state.Catalogue[0].size() == kDownloads;
}

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "gobshelf-import-bench";
    fs::remove_all(root);
    const fs::path originals = root / "downloads", data = root / "data";
    fs::create_directories(originals);
    fs::create_directories(data);
    std::vector<fs::path> zips;
    for (int i = 0; i < kDownloads; ++i) {
        const std::string n = std::to_string(i);
        const std::string package = support::BuildGob(
            {{"episode.jk", support::EpisodeJk("Download Number " + n, "1")},
             {"jkl\\level" + n + ".jkl", support::Noise(static_cast<unsigned>(i), kPackageBytes)}});
        zips.push_back(originals / ("release" + n + ".zip"));
        WriteBytes(zips.back(), support::ZipBytes({{"level" + n + ".gob", package},
                                                   {"level" + n + ".txt", "Readme " + n}}));
    }

    const auto zipBytes = static_cast<double>(fs::file_size(zips.front()));
    double best = 1e9, floor = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // The downloads themselves, dropped into the levels folder.
        const fs::path levels = root / "levels";
        fs::remove_all(levels);
        fs::create_directories(levels);
        for (const fs::path& z : zips)
            fs::copy_file(z, levels / z.filename());
        auto start = std::chrono::steady_clock::now();
        if (!Pass(levels, data)) {
            std::fprintf(stderr, "import_bench: the downloads were not all filed\n");
            return 2;
        }
        best = std::min(best, Seconds(start));

        // The floor: bsdtar unzips each into the levels folder, then the pass files them bare.
        fs::remove_all(levels);
        fs::create_directories(levels);
        start = std::chrono::steady_clock::now();
        for (const fs::path& z : zips) {
            platform::ProcessOptions options;
            options.WorkingFolder = levels.string();
            if (platform::RunProcess({"/usr/bin/bsdtar", "-xf", z.string()}, options).ExitCode !=
                0) {
                std::fprintf(stderr, "import_bench: bsdtar could not unzip %s\n", z.c_str());
                return 2;
            }
        }
        for (const auto& e : fs::directory_iterator(levels))
            if (e.path().extension() == ".txt") fs::remove(e.path());
        if (!Pass(levels, data)) {
            std::fprintf(stderr, "import_bench: the unzipped packages were not all filed\n");
            return 2;
        }
        floor = std::min(floor, Seconds(start));
    }
    fs::remove_all(root);

    std::printf("%d downloads of %.1f MB filed by the pass:     %8.1f ms\n", kDownloads,
                zipBytes / 1e6, best * 1e3);
    std::printf("bsdtar unzipping them + the pass filing them bare: %8.1f ms\n", floor * 1e3);
    std::printf("ratio (best of %d runs each): %.2f (must be <= 1.5)\n", kRuns, best / floor);
    return best <= 1.5 * floor ? 0 : 1;
}
