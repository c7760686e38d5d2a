// The longest time the window's event loop goes without a turn while a refresh files a 1 GiB
// download (four packages of 256 MiB, stored), two ways in one run: the pass on the window's
// own thread letting events run every 10 ms from inside the work, as the window did before it
// had a worker thread (libarchive's reading of an entry, and the archiver's packing, let none
// run meanwhile), and the pass as a job on the worker thread, as the window runs it now. A
// timer asks for a tick every 2 ms; each figure is the longest gap between two ticks, beside
// the time the filing took. Exits with 1 when the worker's longest gap passes 100 ms.
#include "catalogue/CataloguePass.h"
#include "core/Host.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "ui/JobRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace gobshelf;

namespace {

// What the window's host did on its own thread: events run every 10 ms from inside the work.
class EventsFromTheWork : public NullHost {
public:
    void ProcessPendingEvents() override {
        if (clock_.isValid() && clock_.elapsed() < 10) return;
        QCoreApplication::processEvents();
        clock_.start();
    }

private:
    QElapsedTimer clock_;
};

struct Gap {
    qint64 Longest = 0;
    qint64 Took = 0;
};

// Ticks every 2 ms while run runs; the longest gap between two ticks.
template <class Run> Gap Measure(Run&& run) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    timer.start(2);
    run();
    const qint64 took = clock.elapsed();
    longest = std::max(longest, took - last);
    return {longest, took};
}

AppState LevelsWithDownload(const std::string& root, const std::string& zip) {
    AppState state;
    state.LevelsFolder = root + "/levels";
    state.DataFolder = root + "/data";
    fs::remove_all(state.LevelsFolder);
    fs::create_directories(state.LevelsFolder);
    fs::create_directories(state.DataFolder);
    std::ofstream(state.LevelsFolder + "/big.zip", std::ios::binary) << zip;
    state.ArchiverImage = EmbeddedArchiver();
    state.Archives = &downloads::TheArchiveReader();
    return state;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto folder = platform::MakeTempFolder({}, "gobshelf-bench-");
    if (!folder) return 2;
    std::vector<support::ZipEntry> entries(4);
    for (int k = 0; k < 4; ++k) {
        entries[k].Name = "big/part" + std::to_string(k) + ".gob";
        entries[k].Data = support::BuildGob(
            {{"episode.jk", support::EpisodeJk("Part " + std::to_string(k), "1")},
             {"jkl\\part.jkl", support::Noise(static_cast<unsigned>(k), 256u << 20)}});
    }
    const std::string zip = support::ZipBytes(entries);
    entries.clear();

    AppState before = LevelsWithDownload(*folder, zip);
    EventsFromTheWork window;
    const Gap onWindow = Measure([&] { (void)RunCataloguePass(before, window); });
    const bool filedBefore = before.Catalogue[0].size() == 4;

    AppState after = LevelsWithDownload(*folder, zip);
    NullHost shown;
    ui::JobRunner runner(shown);
    const Gap onWorker = Measure([&] {
        runner.Start([&](Host& host) { (void)RunCataloguePass(after, host); });
        runner.WaitUntilIdle();
    });
    const bool filedAfter = after.Catalogue[0].size() == 4;
    (void)platform::RemoveTree(*folder);

    std::printf("1 GiB download filed on the window's thread: longest gap %6lld ms (filing took "
                "%lld ms)%s\n",
                static_cast<long long>(onWindow.Longest), static_cast<long long>(onWindow.Took),
                filedBefore ? "" : " NOT FILED");
    std::printf("1 GiB download filed on the worker thread:   longest gap %6lld ms (filing took "
                "%lld ms)%s\n",
                static_cast<long long>(onWorker.Longest), static_cast<long long>(onWorker.Took),
                filedAfter ? "" : " NOT FILED");
    if (!filedBefore || !filedAfter) return 2;
    if (onWorker.Longest > 100) {
        std::printf("the event loop went more than 100 ms without a turn\n");
        return 1;
    }
    return 0;
}
