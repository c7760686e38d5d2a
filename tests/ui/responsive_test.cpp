// The window while long work runs: a large download filed by a refresh while a timer's ticks
// keep coming; files dropped meanwhile filed after it, once; the loading window's Cancel
// stopping the pass with the download left whole.
#include "WindowDriving.h"
#include "catalogue/CataloguePass.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace gobshelf;
namespace fs = std::filesystem;

namespace {

using namespace ui_test;

// A download of two packages of 64 MB each, stored: filing it takes long enough to see
// whether the window answers meanwhile.
std::string LargeDownload() {
    support::ZipEntry level, mod;
    level.Name = "big/level.gob";
    level.Data = support::BuildGob({{"episode.jk", support::EpisodeJk("Big Level", "1")},
                                    {"jkl\\big.jkl", support::Noise(1, 64u << 20)}});
    mod.Name = "big/textures.gob";
    mod.Data = support::BuildGob({{"mat\\wall.mat", support::Noise(2, 64u << 20)}});
    return support::ZipBytes({level, mod});
}

struct Fixture {
    support::TempDir dir;
    AppState state;
    Fixture() {
        state.DataFolder = dir.Join("data");
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
        state.LevelsFolder = dir.Join("levels");
        fs::create_directories(state.LevelsFolder);
    }
};

// Counts a timer's ticks and the longest time between two of them.
struct Ticks {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int count = 0;
    Ticks() {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            ++count;
        });
        clock.start();
        timer.start(5);
    }
};

} // namespace

class ResponsiveTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowAnswersWhileALargeDownloadIsFiled();
    void cancelLeavesTheDownloadWhole();
    void savedFilesAreFiledOnceTheyHaveSettled();
};

void ResponsiveTest::theWindowAnswersWhileALargeDownloadIsFiled() {
    Fixture f;
    f.dir.WriteFile("levels/big.zip", LargeDownload());
    const std::string dropped =
        f.dir.WriteFile("elsewhere/arena.gob",
                        support::BuildGob({{"episode.jk", support::EpisodeJk("Arena", "2")}}));
    support::RecordingHost host;
    ui::MainWindow w(f.state, host);
    w.show();
    w.RebuildTrees();
    auto* refresh = Child<QPushButton>(w, "RefreshLists");

    Ticks ticks;
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(w.JobRunning());
    // Dropped while the refresh runs: filed once it has ended, never twice.
    w.DropPackages({dropped});
    w.DropPackages({dropped});
    ticks.last = ticks.clock.elapsed();
    ticks.longest = 0;
    ticks.count = 0;
    const qint64 start = ticks.clock.elapsed();
    w.WaitForJobs();
    const qint64 took = ticks.clock.elapsed() - start;

    QVERIFY(!fs::exists(f.dir.Join("levels/big.zip")));
    QVERIFY(fs::exists(f.dir.Join("levels/JK/1.Big_Level.rar")));
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    QVERIFY(ItemWithKey(packages, "J1", "JKMP")); // the dropped one, filed after
    QCOMPARE(f.state.Catalogue[0].size(), std::size_t{3});
    QVERIFY(host.Messages.empty());
    // The timer kept ticking all along: no gap came near the time the filing took (which is
    // what a window doing the work itself would show) or half a second.
    qInfo("filed in %lld ms; %d ticks, the longest gap %lld ms", took, ticks.count, ticks.longest);
    QVERIFY2(ticks.longest * 4 < took && ticks.longest < 500,
             qPrintable(QString::number(ticks.longest)));
    QVERIFY(ticks.count >= took / 50);
}

void ResponsiveTest::cancelLeavesTheDownloadWhole() {
    Fixture f;
    const std::string zip = LargeDownload();
    f.dir.WriteFile("levels/big.zip", zip);
    ui::QtHost host;
    ui::MainWindow w(f.state, host);
    host.SetMainWindow(&w);
    w.show();
    w.RebuildTrees();

    // The loading window's Cancel, pressed as soon as it shows; then the report's OK.
    QString told;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* cancel = top->findChild<QPushButton*>(QStringLiteral("CancelJob"));
            if (cancel && cancel->isVisible() && cancel->isEnabled()) cancel->click();
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(1);
    QTest::mouseClick(Child<QPushButton>(w, "RefreshLists"), Qt::LeftButton);
    w.WaitForJobs();
    poll.stop();

    QVERIFY2(told.contains(QStringLiteral("The refresh was cancelled")), qPrintable(told));
    QCOMPARE(support::ReadFileBytes(f.dir.Join("levels/big.zip")), zip);
    QVERIFY(!fs::exists(f.dir.Join("levels/JK/1.Big_Level.rar")));
    for (const auto& e : fs::directory_iterator(f.dir.Join("levels")))
        QVERIFY2(!e.path().filename().string().starts_with(".gobshelf-download"),
                 e.path().string().c_str());
    QVERIFY(f.state.Catalogue[0].empty());
}

// The watched levels folder: a download written in pieces is filed once it has stopped
// growing; a browser's partial download is left until it is renamed.
void ResponsiveTest::savedFilesAreFiledOnceTheyHaveSettled() {
    Fixture f;
    support::RecordingHost host;
    ui::MainWindow w(f.state, host);
    w.show();
    w.RebuildTrees();
    w.WatchLevelsFolder();
    const auto appendTo = [&](const std::string& relative, std::string_view bytes) {
        std::ofstream out(f.dir.Join(relative), std::ios::binary | std::ios::app);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };

    support::ZipEntry entry;
    entry.Name = "arena/arena.gob";
    entry.Data = support::BuildGob({{"episode.jk", support::EpisodeJk("Arena", "2")}});
    const std::string zip = support::ZipBytes({entry});
    const std::string half = zip.substr(0, zip.size() / 2);
    appendTo("levels/arena.zip", half);
    QTest::qWait(1000);
    // F5 while it is still being written waits for it, and runs once.
    QTest::keyClick(&w, Qt::Key_F5);
    QTest::qWait(400);
    QCOMPARE(host.Shows, 0);
    appendTo("levels/arena.zip", std::string_view(zip).substr(half.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(f.dir.Join("levels/arena.zip")), 10000);
    w.WaitForJobs();
    QVERIFY(fs::exists(f.dir.Join("levels/JK/2.Arena.rar")));
    QCOMPARE(host.Shows, 1);

    f.dir.WriteFile("levels/escape.gob.crdownload",
                    support::BuildGob({{"episode.jk", support::EpisodeJk("Escape", "1")}}));
    QTest::qWait(3000);
    QCOMPARE(host.Shows, 1);
    QVERIFY(fs::exists(f.dir.Join("levels/escape.gob.crdownload")));
    fs::rename(f.dir.Join("levels/escape.gob.crdownload"), f.dir.Join("levels/escape.gob"));
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(f.dir.Join("levels/JK/1.Escape.rar")), 10000);
    w.WaitForJobs();
    QVERIFY(!fs::exists(f.dir.Join("levels/escape.gob")));
    QCOMPARE(host.Shows, 2);
    QVERIFY(host.Messages.empty());
}

QTEST_MAIN(ResponsiveTest)
#include "responsive_test.moc"
