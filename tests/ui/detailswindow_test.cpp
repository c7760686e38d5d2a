// The details window driven by clicks: opened from the main window on a generated installed
// episode, a level chosen, its texts, player starts and offer shown, the texts scrolled, one
// level played through a recording wine, and the window closed again.
#include "WindowDriving.h"
#include "catalogue/GameIndexes.h"
#include "launch/GameLaunch.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"
#include "ui/DetailsWindow.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>

using namespace gobshelf;
namespace fs = std::filesystem;

namespace {

using namespace ui_test;

void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QColor TextColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

const std::string kOne = "walkplayer _walkplayer type=player\r\n"
                         "World things 500\r\n"
                         "0: walkplayer walkplayer 1 2 3\r\n"
                         "1: walkplayer walkplayer 4 5 6\r\n";

// Jedi Knight with the standard thing limit, a resource that the installed episode also has,
// and an installed episode of three levels with texts for the first.
struct Fixture {
    support::TempDir dir;
    AppState state;
    support::RecordingHost host;
    std::string record = dir.Join("record.txt");
    support::ScopedPath path{dir.Join("bin")};
    support::RecordedGame game{dir.Join("games/jk/JK.EXE"), dir.Join("bin"), record};

    explicit Fixture(const std::string& title = "The Tour",
                     const std::string& landing = "^The Landing") {
        state.DataFolder = dir.Join("data");
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.JKExePath = dir.Join("games/jk/JK.EXE");
        dir.WriteFile("games/jk/Resource/Res1.gob", support::BuildGob({{"mat\\a.mat", "x"}}));
        dir.WriteFile("games/jk/Resource/Res2.gob", support::BuildGob({{"mat\\a.mat", "x"}}));
        dir.WriteFile("games/jk/Episode/tour.gob",
                      support::BuildGob({
                          {"episode.jk", "\"" + title +
                                             "\"\r\nTYPE 1\r\n"
                                             "10: 0 1 LEVEL 01one.jkl 0 0 -1 -1\r\n"
                                             "20: 0 1 LEVEL 02two.jkl 0 0 -1 -1\r\n"
                                             "30: 0 1 LEVEL 03three.jkl 0 0 -1 -1\r\n"},
                          {"mat\\a.mat", "x"},
                          {"jkl\\01one.jkl", kOne},
                          {"jkl\\02two.jkl", "World things 700\r\n"},
                          {"jkl\\03three.jkl", "World things 100\r\n"},
                          {"misc\\cogstrings.uni", "MSGS 5\r\n"
                                                   "\"01ONE\" 0 \"First Steps\"\r\n"
                                                   "\"01one_text_00\" 0 \"" +
                                                       landing +
                                                       "\"\r\n"
                                                       "\"01one_text_01\" 0 \"3 guards wait\"\r\n"
                                                       "\"01one_text_02\" 0 \"Find the key\"\r\n"
                                                       "\"02two_text_00\" 0 \"Only two\"\r\n"},
                      }));
        support::RecordingHost quiet;
        ScanInstalledEpisodes(state, quiet);
        BuildResourceIndex(state, quiet);
        state.EngineLimitFlags = {false, false};
    }
};

// The main window with the installed episode chosen and its details window opened.
ui::DetailsWindow* OpenDetails(ui::MainWindow& w, Fixture& f) {
    w.show();
    w.RebuildTrees();
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");
    ClickItem(episodes, ItemWithKey(episodes, "J0", "JK"));
    f.state.MainPlacement = ui::OuterPlacement(w);
    w.UpdateMainWindowState();
    QTest::mouseClick(Child<QPushButton>(w, "LevelDetails"), Qt::LeftButton);
    w.WaitForJobs(); // the package is copied and scanned
    return w.Details();
}

} // namespace

class DetailsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void openChooseScrollPlayAndClose();
    void aCopyThatFailsClosesTheWindow();
    void aStoredPlacementIsAppliedOnlyWhenComplete();
    void textFromThePackageIsShownAsItIs();
};

void DetailsWindowTest::openChooseScrollPlayAndClose() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    ui::DetailsWindow* d = OpenDetails(w, f);
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isEnabled());
    QVERIFY(fs::exists(ModFolderPath(f.state) + "/tour.gob"));

    QCOMPARE(Child<QLabel>(*d, "GOBNameLabel")->text(),
             QStringLiteral("File Name: tour.gob - Singleplayer"));
    QCOMPARE(Child<QLabel>(*d, "EpisodeNameLabel")->text(),
             QStringLiteral("Episode Name: The Tour"));
    QCOMPARE(Child<QLabel>(*d, "LevelsInEpisode")->text(), QStringLiteral("Levels in Episode: 3"));
    auto* maybe = Child<QComboBox>(*d, "ModMaybe");
    QVERIFY(maybe->isVisible());
    QCOMPARE(maybe->count(), 2); // the clash is counted twice and shown once
    QCOMPARE(maybe->itemText(0), QStringLiteral(" Possible Mod..."));
    QCOMPARE(maybe->itemText(1), QStringLiteral("mat\\a.mat"));
    QVERIFY(!Child<QLabel>(*d, "ModSelected")->isVisible());
    auto* levels = Child<QListWidget>(*d, "EpisodeLevelsList");
    QCOMPARE(levels->count(), 3);
    QCOMPARE(levels->item(0)->text(), QStringLiteral("First Steps"));
    QCOMPARE(levels->item(1)->text(), QStringLiteral("02TWO.JKL"));

    // One main-loop pass: the placement is known and nothing can be played yet.
    d->LayOutDetailsWindow();
    QVERIFY(f.state.DetailsPlacement.IsComplete());
    auto* playOne = Child<QPushButton>(*d, "PlayOneLevel");
    QVERIFY(!playOne->isEnabled());

    ClickRow(levels, 0);
    const std::vector<QLabel*> labels = d->CogString();
    QCOMPARE(labels.size(), std::size_t{3});
    QCOMPARE(labels[0]->text(), QStringLiteral("The Landing"));
    QCOMPARE(labels[0]->font().pointSize(), 16);
    QCOMPARE(TextColour(labels[0]), QColor(128, 128, 0));
    QCOMPARE(labels[1]->text(), QStringLiteral("3 guards wait"));
    QCOMPARE(labels[1]->font().pointSize(), 10);
    QCOMPARE(TextColour(labels[1]), QColor(128, 0, 0));
    QVERIFY(labels[1]->height() >= 16); // 13 characters and the leading 3
    QCOMPARE(labels[1]->y(), labels[0]->y() + labels[0]->height());
    auto* walk = Child<QLabel>(*d, "NWalkplayers");
    QCOMPARE(walk->text(), QStringLiteral("Walkplayers: 2"));
    QCOMPARE(TextColour(walk), QColor(0, 0, 0));
    auto* RaiseThingLimit = Child<QCheckBox>(*d, "RaiseThingLimit");
    QVERIFY(RaiseThingLimit->isEnabled());
    QCOMPARE(RaiseThingLimit->toolTip(),
             QStringLiteral("Increase the thing limit from 500 to 640."));
    d->LayOutDetailsWindow();
    QVERIFY(playOne->isEnabled());
    QCOMPARE(playOne->toolTip(), QStringLiteral("Play 01one.jkl on its own."));

    // Scrolled to the second text: the first is hidden and the second sits at the top.
    auto* scroll = Child<QScrollBar>(*d, "CogstringsUNIScroll");
    QCOMPARE(scroll->maximum(), 2);
    scroll->setValue(1);
    QVERIFY(labels[0]->isHidden());
    QCOMPARE(labels[1]->y(), 0);
    QCOMPARE(labels[2]->y(), labels[1]->height());
    QVERIFY(!labels[2]->isHidden());

    // A level without player starts: new labels, no play, the count in dark red.
    ClickRow(levels, 1);
    QCOMPARE(d->CogString().size(), std::size_t{1});
    QCOMPARE(d->CogString()[0]->text(), QStringLiteral("Only two"));
    QCOMPARE(scroll->value(), 0);
    QCOMPARE(walk->text(), QStringLiteral("Walkplayers: 0"));
    QCOMPARE(TextColour(walk), QColor(128, 0, 0));
    QVERIFY(!RaiseThingLimit->isEnabled());
    QVERIFY(RaiseThingLimit->toolTip().isEmpty());
    d->LayOutDetailsWindow();
    QVERIFY(!playOne->isEnabled());
    QVERIFY(playOne->toolTip().isEmpty());

    // The first level played on its own with its limit raised.
    ClickRow(levels, 0);
    d->LayOutDetailsWindow();
    RaiseThingLimit->setChecked(true);
    QTest::mouseClick(playOne, Qt::LeftButton);
    QVERIFY(!d->isEnabled()); // while the game runs
    QVERIFY(!d->close());     // it owns the mod folder the game reads
    w.WaitForJobs();
    const support::GameRecord game = support::ReadGameRecord(f.record);
    QVERIFY(game.Ran);
    QCOMPARE(game.ModFolders, std::vector<std::string>{"jkl"});
    QCOMPARE(support::ReadFileBytes(support::ModFolderCopy(f.record) + "/jkl/01one.jkl"),
             std::string("walkplayer _walkplayer type=player\r\n"
                         "World things 640\r\n"
                         "0: walkplayer walkplayer 1 2 3\r\n"
                         "1: walkplayer walkplayer 4 5 6\r\n"));
    QVERIFY(!fs::exists(ModFolderPath(f.state) + "/jkl"));
    QVERIFY(d->isEnabled());
    QVERIFY(f.host.Messages.empty());

    // A double-click on a level with player starts plays it too; on one without, nothing.
    const QPoint second = levels->visualItemRect(levels->item(1)).center();
    QTest::mouseClick(levels->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(levels->viewport(), Qt::LeftButton, {}, second);
    w.WaitForJobs();
    QCOMPARE(support::CountGameStarts(f.record), 1);
    const QPoint first = levels->visualItemRect(levels->item(0)).center();
    QTest::mouseClick(levels->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(levels->viewport(), Qt::LeftButton, {}, first);
    w.WaitForJobs();
    QCOMPARE(support::CountGameStarts(f.record), 2);

    QVERIFY(d->close());
    QVERIFY(!w.Details() || !w.Details()->isVisible());
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());
    QVERIFY(!fs::exists(ModFolderPath(f.state)));
    QVERIFY(fs::exists(f.dir.Join("games/jk/Episode/tour.gob")));
}

// The package cannot be copied into the mod folder (it vanished after the lists were made): the
// player is told, nothing is scanned, and the main window comes back.
void DetailsWindowTest::aCopyThatFailsClosesTheWindow() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    fs::remove(f.dir.Join("games/jk/Episode/tour.gob"));
    OpenDetails(w, f);
    QCOMPARE(f.host.Messages.size(), std::size_t{1});
    QVERIFY(f.host.Messages[0].Text.find("could not be copied") != std::string::npos);
    QVERIFY(!w.Details() || !w.Details()->isVisible());
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());
    QVERIFY(f.state.EpisodeLevelTable.empty());
    QVERIFY(!fs::exists(f.dir.Join("data/mod/tour.gob")));
}

void DetailsWindowTest::aStoredPlacementIsAppliedOnlyWhenComplete() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    f.state.DetailsPlacement = {30, 40, 500, 420};
    ui::DetailsWindow* d = OpenDetails(w, f);
    QVERIFY(d);
    QCOMPARE(ui::OuterPlacement(*d), (Placement{30, 40, 500, 420}));
    QVERIFY(d->close());

    // Left partly off the screen's left edge: nothing of it is applied.
    f.state.DetailsPlacement = {-5, 40, 500, 420};
    d = OpenDetails(w, f);
    QVERIFY(d);
    QCOMPARE(d->size(), QSize(640, 480));
    d->LayOutDetailsWindow();
    QCOMPARE(f.state.DetailsPlacement, ui::OuterPlacement(*d)); // its actual place, stored
    QVERIFY(d->close());
}

// An episode's title and a level's text are shown character for character: "<b>" is no markup.
void DetailsWindowTest::textFromThePackageIsShownAsItIs() {
    const QString title = QStringLiteral("<b>x</b><img src='y'>");
    Fixture f(title.toStdString(), "^<i>Landing</i>");
    ui::MainWindow w(f.state, f.host);
    ui::DetailsWindow* d = OpenDetails(w, f);
    QVERIFY(d);
    auto* name = Child<QLabel>(*d, "EpisodeNameLabel");
    QCOMPARE(name->text(), QStringLiteral("Episode Name: ") + title);
    ClickRow(Child<QListWidget>(*d, "EpisodeLevelsList"), 0);
    const std::vector<QLabel*> texts = d->CogString();
    QCOMPARE(texts.size(), std::size_t{3});
    QCOMPARE(texts[0]->text(), QStringLiteral("<i>Landing</i>"));
    for (const QLabel* label : d->findChildren<QLabel*>())
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    QVERIFY(d->close());
}

QTEST_MAIN(DetailsWindowTest)
#include "detailswindow_test.moc"
