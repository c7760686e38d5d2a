// Runs the whole program over a temporary program folder and closes its main window the way a
// player would.
#include "app/Settings.h"
#include "platform/Platform.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"
#include "ui/Program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace gobshelf;

namespace {

std::string SettingsName() {
    AppState state;
    ComputeSettingsIdentity(state, ui::PlatformIdentityTexts());
    return "config." + state.SettingsSuffix;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Runs the program; once its main window has been seen a few times by a timer of the event loop,
// hands it to whileOpen and closes it. Returns whether the window was seen.
bool RunAndClose(const support::TempDir& folder, const std::function<void(QWidget&)>& whileOpen) {
    int sightings = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("MainWindow") || !w->isVisible()) continue;
            // Startup is over by the third sighting: the event loop is running.
            if (++sightings == 3) {
                whileOpen(*w);
                w->close();
            }
        }
    });
    poll.start(20);
    const int code = ui::RunProgram(folder.Path(), folder.Join("user"));
    poll.stop();
    return code == 0 && sightings >= 3;
}

QString FieldText(QWidget& window, const char* name) {
    auto* field = window.findChild<QLineEdit*>(QLatin1String(name));
    return field ? field->text() : QStringLiteral("(no field)");
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartSavesTheSettingsAndLeavesNoMarker();
    void opensAtTheSavedPlacementWithTheSavedPaths();
    void quitsOnceStartedWhenAskedForTiming();
    void aSecondStartHandsItsFilesToTheFirst();
};

void ProgramTest::firstStartSavesTheSettingsAndLeavesNoMarker() {
    support::TempDir folder;
    bool markerWhileRunning = false;
    QRect outer;
    QSize client;
    QString jkField = QStringLiteral("unread");
    QVERIFY(RunAndClose(folder, [&](QWidget& mainWindow) {
        markerWhileRunning = platform::FileExists(folder.Join("debug"));
        outer = mainWindow.frameGeometry();
        client = mainWindow.size();
        jkField = FieldText(mainWindow, "PathJK");
    }));

    QVERIFY(markerWhileRunning);
    QVERIFY(!platform::FileExists(folder.Join("debug")));
    QVERIFY(!platform::FolderExists(folder.Join("user")));
    QCOMPARE(jkField, QString());
    QCOMPARE(client, QSize(780, 520)); // the designed size: nothing was saved yet

    const ScreenSize screen = ui::CurrentScreenSize();
    const std::string expected =
        "\r\n\r\n\r\n" +
        Bytes({PlacementToByte(outer.x(), screen.Width), PlacementToByte(outer.y(), screen.Height),
               PlacementToByte(outer.width(), screen.Width),
               PlacementToByte(outer.height(), screen.Height), 0, 0, 0, 0});
    QCOMPARE(support::ReadFileBytes(folder.Join(SettingsName())), expected);
}

void ProgramTest::opensAtTheSavedPlacementWithTheSavedPaths() {
    support::TempDir folder;
    const std::string saved =
        "/games/JK/JK.EXE\r\n\r\n/games/levels\r\n" + Bytes({16, 14, 160, 171, 0, 0, 0, 0});
    folder.WriteFile(SettingsName(), saved);

    const ScreenSize screen = ui::CurrentScreenSize();
    const QRect expected(PlacementFromByte(16, screen.Width), PlacementFromByte(14, screen.Height),
                         PlacementFromByte(160, screen.Width),
                         PlacementFromByte(171, screen.Height));
    QRect outer;
    QStringList fields;
    QVERIFY(RunAndClose(folder, [&](QWidget& mainWindow) {
        outer = mainWindow.frameGeometry();
        fields = {FieldText(mainWindow, "PathJK"), FieldText(mainWindow, "PathMotS"),
                  FieldText(mainWindow, "PathLevels")};
    }));

    QCOMPARE(outer, expected);
    QCOMPARE(fields, QStringList({"/games/JK/JK.EXE", "", "/games/levels"}));
    // Read and written back unchanged: the placement does not creep from run to run.
    QCOMPARE(support::ReadFileBytes(folder.Join(SettingsName())), saved);
    QVERIFY(!platform::FileExists(folder.Join("debug")));
}

void ProgramTest::quitsOnceStartedWhenAskedForTiming() {
    support::TempDir folder;
    bool mainWindowShown = false;
    QTimer poll; // never needed to close anything: it only watches
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            mainWindowShown = mainWindowShown ||
                              (w->objectName() == QLatin1String("MainWindow") && w->isVisible());
    });
    poll.start(0);
    qputenv(ui::kQuitAfterStartupVariable, "1");
    const int code = ui::RunProgram(folder.Path(), folder.Join("user"));
    qunsetenv(ui::kQuitAfterStartupVariable);
    QCOMPARE(code, 0);
    QVERIFY(mainWindowShown);
    // Shut down as usual: settings written, marker gone.
    QVERIFY(platform::FileExists(folder.Join(SettingsName())));
    QVERIFY(!platform::FileExists(folder.Join("debug")));
}

// A second start (here in the same process, which holds the lock as another would) hands its
// file to the first and ends at once; the first files it as if it had been dropped.
void ProgramTest::aSecondStartHandsItsFilesToTheFirst() {
    support::TempDir folder;
    const std::string levels = folder.Join("levels");
    QVERIFY(platform::MakeFolder(levels));
    folder.WriteFile(SettingsName(), "\r\n\r\n" + levels + "\r\n");
    const std::string dropped =
        folder.WriteFile("elsewhere/arena.gob",
                         support::BuildGob({{"episode.jk", support::EpisodeJk("Arena", "2")}}));
    const std::string archive = folder.Join("levels/JK/2.Arena.rar");

    int secondStart = -1;
    int sightings = 0;
    QElapsedTimer waited;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("MainWindow") || !w->isVisible()) continue;
            if (++sightings == 3) {
                secondStart = ui::RunProgram(folder.Path(), folder.Join("user"), {dropped});
                waited.start();
            }
            if (sightings > 3 && (platform::FileExists(archive) || waited.elapsed() > 20000))
                w->close();
        }
    });
    poll.start(20);
    QCOMPARE(ui::RunProgram(folder.Path(), folder.Join("user")), 0);
    poll.stop();
    QCOMPARE(secondStart, 0);
    QVERIFY(platform::FileExists(archive));
    QVERIFY(platform::FileExists(dropped)); // copied in, as a drop is
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
