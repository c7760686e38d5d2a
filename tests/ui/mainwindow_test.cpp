// The main window with its trees, its state rules and its path handlers, driven the way a
// player drives it: clicks into the trees, typing into the fields, the browse buttons with
// dialogs answered by a script.
#include "WindowDriving.h"
#include "app/PathHandlers.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <deque>

using namespace gobshelf;

namespace {

using namespace ui_test;

std::string FakeExe(GameKind game) {
    std::string bytes(300, '\xCC');
    // The explicit length of 8 is needed because these literals hold zero bytes; built from a
    // plain C string, the std::string would stop at the first \x00 and replace fewer bytes than
    // intended.
    bytes.replace(0, 8, std::string("\x4D\x5A\x90\x00\x03\x00\x00\x00", 8));
    // Only this second 8-byte run differs between the games, so the MotS image can stand as a
    // SETUP.EXE that the JK.EXE browse refuses while the JK image passes as the game.
    bytes.replace(256, 8,
                  game == GameKind::JK ? std::string("\x00\x00\x4F\x00\x04\x01\x00\x00", 8)
                                       : std::string("\x00\x40\x60\x00\xF0\x00\x00\x00", 8));
    return bytes;
}

// Type "1" files the package under single player and "2" under multiplayer, as the levels test
// shows; the title is what the trees display.
std::string EpisodeGob(const char* title, const char* type) {
    return support::BuildGob(
        {{"episode.jk", support::EpisodeJk(title, type)}, {"jkl\\level.jkl", "SECTION: JK\r\n"}});
}

// Each dialog call takes the next queued answer, so a test sets the queues before clicking and can
// read back what was asked; an empty queue answers like a cancel.
class ScriptedDialogs : public PathDialogs {
public:
    std::string OpenFile(const OpenFileRequest& request) override {
        // Recorded before popping, so a retry loop shows up as two requests even when the second
        // answer is the accepted file.
        Requests.push_back(request);
        return Pop(Files);
    }
    std::string ChooseFolder() override { return Pop(Folders); }
    bool AskRetry(const std::string& text, const std::string& title) override {
        // Title and text are joined with " | " so one string comparison checks both.
        Messages.push_back(QString::fromStdString(title + " | " + text));
        // An empty queue means no retry, which ends any loop that keeps asking after a refused
        // file.
        const bool retry = !Answers.empty() && Answers.front();
        if (!Answers.empty()) Answers.pop_front();
        return retry;
    }
    std::deque<std::string> Files, Folders;
    std::deque<bool> Answers;
    std::vector<OpenFileRequest> Requests;
    QStringList Messages;

private:
    // Returns an empty string when nothing is queued; the window treats that as a cancelled
    // dialog.
    static std::string Pop(std::deque<std::string>& q) {
        if (q.empty()) return {};
        std::string s = q.front();
        q.pop_front();
        return s;
    }
};

// Reads the key the trees keep in column 0 under Qt::UserRole, from the first selected item only;
// "(none)" makes an empty selection visible in a failed comparison.
QString SelectedKey(const QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? QStringLiteral("(none)")
                              : selected.first()->data(0, Qt::UserRole).toString();
}

bool IsBold(const QTreeWidgetItem* item) {
    return item->font(0).bold();
}

// The iterator walks every item depth-first, collapsed or hidden ones included, so the list
// reflects the bolding itself and not what is on screen.
QStringList BoldTexts(QTreeWidget* tree) {
    QStringList bold;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (IsBold(*it)) bold << (*it)->text(0);
    return bold;
}

// Both the default-button flag and a bold font must hold; callers that need the flag alone to be
// clear check isDefault() separately.
bool Marked(QPushButton* b) {
    return b->isDefault() && b->font().bold();
}

// The tests compare against white (255, 255, 255) for a usable path and (255, 127, 127) for one
// that is not.
QColor Background(QLineEdit* field) {
    return field->palette().color(QPalette::Base);
}

// A game folder with JK.EXE and two installed episodes, and a catalogue as a pass leaves it.
struct Fixture {
    support::TempDir dir;
    AppState state;
    support::RecordingHost host;

    Fixture() {
        // Only JK.EXE exists, so the JK launch can be enabled while the MotS one stays disabled.
        state.JKExePath = dir.WriteFile("jk/JK.EXE", FakeExe(GameKind::JK));
        // Index 0 is Jedi Knight and index 1 Mysteries of the Sith. Each row is archive name,
        // title and type: 128 lands under Mods, 1 under Single Player, 2 under multiplayer. A
        // package's key is the game letter plus its row here, so Dark Mod is J0, Escape J1 and
        // Arena J2. The spaces around " Dark Mod " are kept in the tree.
        state.Catalogue[0] = {{"Mods\\dark.gob.rar", " Dark Mod ", 128},
                              {"1.Escape.rar", "Escape", 1},
                              {"2.Arena.rar", "Arena", 2}};
        state.Catalogue[1] = {{"2.Sith_Arena.rar", "Sith Arena", 2}};
        // Two JK episodes and none for MotS, which the EpMax label and the episode tree counts
        // depend on.
        state.InstalledEpisodes[0] = {{"a.gob", "Installed A"}, {"b.gob", "Installed B"}};
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void treesShowTheCatalogueCollapsedWithTheRootsSelected();
    void clicksThroughBothTreesChangeStatesTipsAndBoldNodes();
    void typedPathsColourTheFieldsOnTheNextPass();
    void statesAndLayoutFollowByThemselves();
    void keysFindTheFilterAndTellTheVersion();
    void layoutFollowsTheWindowSize();
    void browseRefusesSetupThenTakesJkExe();
    void browseLevelsFilesTheDroppedPackageAndRefreshIsOfferedOnceAtATime();
    void filterHidesPackagesButKeepsCategoriesAndKeys();
    void fillsTenThousandItemsAndPrintsTheTime();
};

void MainWindowTest::treesShowTheCatalogueCollapsedWithTheRootsSelected() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");

    // Roots come in game order, each with three categories, Single Player first and Mods last.
    QCOMPARE(packages->topLevelItemCount(), 2);
    QCOMPARE(packages->topLevelItem(0)->text(0), QStringLiteral("Jedi Knight"));
    QCOMPARE(packages->topLevelItem(1)->text(0), QStringLiteral("Mysteries of the Sith"));
    QTreeWidgetItem* jk = packages->topLevelItem(0);
    QCOMPARE(jk->childCount(), 3);
    QCOMPARE(jk->child(0)->text(0), QStringLiteral("Single Player"));
    QCOMPARE(jk->child(2)->text(0), QStringLiteral("Mods"));
    QCOMPARE(jk->child(2)->child(0)->text(0), QStringLiteral(" Dark Mod "));
    QCOMPARE(jk->child(1)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("J2"));
    QCOMPARE(packages->topLevelItem(1)->child(1)->child(0)->text(0), QStringLiteral("Sith Arena"));
    QCOMPARE(episodes->topLevelItem(0)->childCount(), 2);
    QCOMPARE(episodes->topLevelItem(1)->childCount(), 0);

    // After a rebuild each tree selects its first root.
    QCOMPARE(packages->selectedItems(), QList<QTreeWidgetItem*>{jk});
    QCOMPARE(episodes->selectedItems(), QList<QTreeWidgetItem*>{episodes->topLevelItem(0)});
    for (QTreeWidgetItemIterator it(packages); *it; ++it)
        QVERIFY(!(*it)->isExpanded());

    // The player opens "Mods" and picks the mod; a rebuild brings back the first view.
    ClickItem(packages, ItemWithKey(packages, "J0", "JKMOD"));
    // Clicking a nested package leaves its ancestors expanded, so the rebuild below has something
    // to undo.
    QVERIFY(jk->isExpanded());
    w.RebuildTrees();
    jk = packages->topLevelItem(0);
    QVERIFY(!jk->isExpanded());
    QCOMPARE(packages->selectedItems(), QList<QTreeWidgetItem*>{jk});
}

void MainWindowTest::clicksThroughBothTreesChangeStatesTipsAndBoldNodes() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");
    auto* launchJK = Child<QPushButton>(w, "LaunchJK");
    auto* launchMotS = Child<QPushButton>(w, "LaunchMotS");
    auto* extract = Child<QPushButton>(w, "ExtractLevel");
    auto* remove = Child<QPushButton>(w, "RemoveLevel");
    auto* details = Child<QPushButton>(w, "LevelDetails");

    // Button states are read after a Pass, which applies the state rules to the current selections
    // and paths.
    w.Pass();
    QVERIFY(!extract->isEnabled()); // a root is selected
    QVERIFY(launchJK->isEnabled());
    QVERIFY(!launchMotS->isEnabled()); // no JKM.EXE
    QVERIFY(!details->isEnabled() && !remove->isEnabled());
    // The expected text for the fixture's two installed JK episodes and none for MotS.
    QCOMPARE(Child<QLabel>(w, "EpMax")->text(), QStringLiteral("2 - 0/60"));

    ClickItem(packages, ItemWithKey(packages, "J0", "JKMOD"));
    w.Pass();
    QCOMPARE(launchJK->toolTip(),
             QStringLiteral("This will launch Jedi Knight with the Dark Mod mod."));
    QVERIFY(Marked(launchJK));
    QVERIFY(!extract->isEnabled());
    // Row 0 of Catalogue[0], which is Dark Mod.
    QCOMPARE(f.state.SelectedModRow, 0);
    // QTRY because the bold marking follows the selection in a later tick, not within Pass itself.
    QTRY_COMPARE(BoldTexts(packages), QStringList{" Dark Mod "});
    QCOMPARE(BoldTexts(episodes), QStringList{"Jedi Knight"}); // both trees on every tick

    ClickItem(packages, ItemWithKey(packages, "J1", "JKSP"));
    w.Pass();
    QCOMPARE(launchJK->toolTip(), QStringLiteral("This will launch Jedi Knight."));
    QVERIFY(!Marked(launchJK) && !launchJK->isDefault());
    QVERIFY(extract->isEnabled());
    QTRY_COMPARE(BoldTexts(packages), QStringList{"Escape"});

    ClickItem(episodes, ItemWithKey(episodes, "J1", "JK"));
    w.Pass();
    QVERIFY(details->isEnabled() && remove->isEnabled());
    // Installed B is the second row of InstalledEpisodes[0].
    QCOMPARE(f.state.SelectedEpisodeRow, 1);
    QTRY_COMPARE(BoldTexts(episodes), QStringList{"Installed B"});
    QCOMPARE(BoldTexts(packages), QStringList{"Escape"});

    ClickItem(episodes, episodes->topLevelItem(1));
    w.Pass();
    QVERIFY(!details->isEnabled() && !remove->isEnabled());
    QTRY_COMPARE(BoldTexts(episodes), QStringList{"Mysteries of the Sith"});

    // A category node such as multiplayer cannot be extracted, just as a root cannot.
    ClickItem(packages, ItemWithKey(packages, "JKMP", "JK"));
    w.Pass();
    QVERIFY(!extract->isEnabled());
    ClickItem(packages, packages->topLevelItem(1));
    w.Pass();
    // The tooltips are compared exactly, punctuation included.
    QCOMPARE(launchJK->toolTip(), QStringLiteral("This will launch Jedi Knight"));
    QCOMPARE(launchMotS->toolTip(), QStringLiteral("This will launch Mysteries of the Sith."));
    QVERIFY(!Marked(launchJK) && !Marked(launchMotS));
}

void MainWindowTest::typedPathsColourTheFieldsOnTheNextPass() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    // Copies the state's paths into the fields; without it both would start empty.
    w.FillPathFields();
    w.show();
    auto* pathJK = Child<QLineEdit>(w, "PathJK");
    auto* pathLevels = Child<QLineEdit>(w, "PathLevels");
    auto* launchJK = Child<QPushButton>(w, "LaunchJK");
    w.Pass();
    QCOMPARE(Background(pathJK), QColor(255, 255, 255));
    // LevelsFolder is unset in this fixture, so that field starts red.
    QCOMPARE(Background(pathLevels), QColor(255, 127, 127)); // no levels folder yet
    QVERIFY(launchJK->isEnabled());

    const std::string good = f.state.JKExePath;
    pathJK->selectAll();
    // keyClicks replaces the selected text, and the state takes the typed path at once, but the
    // colour and the launch button change only on the next Pass.
    QTest::keyClicks(pathJK, QStringLiteral("/nowhere/JK.EXE"));
    QCOMPARE(f.state.JKExePath, std::string("/nowhere/JK.EXE"));
    w.Pass();
    QCOMPARE(Background(pathJK), QColor(255, 127, 127));
    QVERIFY(!launchJK->isEnabled());

    pathJK->setText(QString::fromStdString(good));
    // The levels field is empty, so the typed characters make up the whole path.
    QTest::keyClicks(pathLevels, QString::fromStdString(f.dir.Path()));
    w.Pass();
    QCOMPARE(Background(pathJK), QColor(255, 255, 255));
    QCOMPARE(Background(pathLevels), QColor(255, 255, 255));
    QVERIFY(launchJK->isEnabled());

    // The executable goes away while the program runs.
    QVERIFY(platform::RemoveFile(good));
    w.Pass();
    QCOMPARE(Background(pathJK), QColor(255, 127, 127));
    QVERIFY(!launchJK->isEnabled());
}

// Nobody drives a pass here: the window follows a typed path at once, a file that goes away
// within a second, and its own size.
void MainWindowTest::statesAndLayoutFollowByThemselves() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.FillPathFields();
    w.show();
    auto* pathJK = Child<QLineEdit>(w, "PathJK");
    auto* launchJK = Child<QPushButton>(w, "LaunchJK");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");
    // Without any Pass, the 200 ms timeouts show the window applying its rules on its own shortly
    // after each change.
    QTRY_VERIFY_WITH_TIMEOUT(launchJK->isEnabled(), 200);

    const std::string good = f.state.JKExePath;
    pathJK->selectAll();
    QTest::keyClicks(pathJK, QStringLiteral("/nowhere/JK.EXE"));
    QTRY_COMPARE_WITH_TIMEOUT(Background(pathJK), QColor(255, 127, 127), 200);
    QVERIFY(!launchJK->isEnabled());
    pathJK->setText(QString::fromStdString(good));
    QTRY_COMPARE_WITH_TIMEOUT(Background(pathJK), QColor(255, 255, 255), 200);

    QVERIFY(platform::RemoveFile(good));
    // A file vanishing on disk is noticed within a second, a slower check than the one for typing.
    QTRY_COMPARE_WITH_TIMEOUT(Background(pathJK), QColor(255, 127, 127), 1000);
    QVERIFY(!launchJK->isEnabled());

    const int wide = episodes->width();
    w.resize(w.width() + 100, w.height());
    // A wider window must give the episode tree more width without a LayOutMainWindow call.
    QTRY_VERIFY_WITH_TIMEOUT(episodes->width() > wide, 200);
}

// Ctrl+F goes to the filter; F1 tells the version and where the settings are kept.
void MainWindowTest::keysFindTheFilterAndTellTheVersion() {
    Fixture f;
    f.state.DataFolder = f.dir.Path();
    // The F1 text must name DataFolder joined with "config." plus this suffix.
    f.state.SettingsSuffix = "10345";
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.activateWindow(); // shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* filter = Child<QLineEdit>(w, "PackageFilter");
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filter->hasFocus());

    QString about;
    // The about box is modal and blocks keyClick until it closes; a zero-delay timer runs inside
    // its event loop, reads the text and accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            about = box->text();
            box->accept();
        }
    });
    QTest::keyClick(&w, Qt::Key_F1);
    QVERIFY2(about.startsWith(QStringLiteral("Gobshelf 0.")), qPrintable(about));
    QVERIFY2(about.contains(QString::fromStdString(f.dir.Join("config.10345"))), qPrintable(about));
}

void MainWindowTest::layoutFollowsTheWindowSize() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    // What the pass reads is the recorded outer size; a window without a frame has it inside.
    f.state.MainPlacement = {0, 0, 781, 520};
    w.LayOutMainWindow();
    QCOMPARE(Child<QWidget>(w, "PathJK")->geometry(), QRect(8, 8, 347, 24)); // 8 to 354.5
    QCOMPARE(Child<QWidget>(w, "BrowseJK")->geometry(), QRect(355, 8, 28, 24));
    QCOMPARE(Child<QWidget>(w, "PackageList")->geometry(), QRect(8, 52, 375, 404));
    QCOMPARE(Child<QWidget>(w, "PackageFilter")->geometry(), QRect(122, 32, 261, 20));
    QCOMPARE(Child<QWidget>(w, "EpisodeList")->geometry(), QRect(481, 82, 268, 302));
    // The launch buttons keep a fixed size, while the trees and fields stretch.
    QCOMPARE(Child<QWidget>(w, "LaunchMotS")->geometry(), QRect(559, 428, 190, 28));

    f.state.MainPlacement = {0, 0, 1000, 700};
    w.LayOutMainWindow();
    // From 781x520 to 1000x700 the button moves by exactly the growth, 778 - 559 = 219 and 608 -
    // 428 = 180, so it stays anchored to the bottom-right corner.
    QCOMPARE(Child<QWidget>(w, "LaunchMotS")->geometry(), QRect(778, 608, 190, 28));
    // The package list grows by the full 180 in height but only 109 of the 219 in width, with the
    // rest going to the right-hand side.
    QCOMPARE(Child<QWidget>(w, "PackageList")->geometry(), QRect(8, 52, 484, 584));
}

void MainWindowTest::browseRefusesSetupThenTakesJkExe() {
    Fixture f;
    f.state.JKExePath.clear();
    // The MotS image fails the JK.EXE check, so picking it brings up the retry question.
    const std::string setup = f.dir.WriteFile("jk/SETUP.EXE", FakeExe(GameKind::MotS));
    const std::string jk = f.dir.Join("jk/JK.EXE");
    // An episode placed in the folder only, and the list is cleared below, so a single "New
    // Episode" proves that the browse rescanned the folder.
    f.dir.WriteFile("jk/EPISODE/new.gob", EpisodeGob("New Episode", "1"));
    f.state.InstalledEpisodes[0].clear();
    ScriptedDialogs dialogs;
    ui::MainWindow w(f.state, f.host);
    w.SetPathDialogs(&dialogs);
    w.show();
    w.RebuildTrees();
    auto* pathJK = Child<QLineEdit>(w, "PathJK");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");

    // SETUP.EXE, then Cancel: nothing changes.
    dialogs.Files = {setup};
    // false answers the question as Cancel, which ends the browse with nothing changed.
    dialogs.Answers = {false};
    QTest::mouseClick(Child<QPushButton>(w, "BrowseJK"), Qt::LeftButton);
    // Titled with the file's name from its last separator on, the system's own.
    QCOMPARE(dialogs.Messages,
             QStringList{QDir::separator() +
                         QStringLiteral("SETUP.EXE | That didn't look like JK.EXE")});
    QCOMPARE(pathJK->text(), QString());
    QVERIFY(f.state.JKExePath.empty());

    // SETUP.EXE, Retry, then the real one.
    dialogs.Messages.clear();
    dialogs.Requests.clear();
    dialogs.Files = {setup, jk};
    // One true answer is enough, since the second file is accepted without a question.
    dialogs.Answers = {true};
    QTest::mouseClick(Child<QPushButton>(w, "BrowseJK"), Qt::LeftButton);
    QCOMPARE(dialogs.Messages.size(), 1);
    QCOMPARE(dialogs.Requests.size(), std::size_t{2});
    QCOMPARE(dialogs.Requests[0].Title, std::string("Find JK.EXE"));
    QCOMPARE(pathJK->text(), QString::fromStdString(jk));
    QCOMPARE(f.state.JKExePath, jk);
    QVERIFY(f.state.EngineLimitFlags[0]);
    QCOMPARE(f.host.Shows, 0); // no loading window for a browse
    // The installed-episode list and the tree were rebuilt from the game's folder.
    QCOMPARE(episodes->topLevelItem(0)->childCount(), 1);
    QCOMPARE(episodes->topLevelItem(0)->child(0)->text(0), QStringLiteral("New Episode"));
    w.Pass();
    QVERIFY(Child<QPushButton>(w, "LaunchJK")->isEnabled());
}

void MainWindowTest::browseLevelsFilesTheDroppedPackageAndRefreshIsOfferedOnceAtATime() {
    support::TempDir dir;
    AppState state;
    // A bare state with no levels folder and no catalogue; the data folder and archiver are what
    // filing a package needs.
    state.DataFolder = dir.Join("data");
    QVERIFY(platform::MakeFolder(state.DataFolder));
    state.ArchiverImage = EmbeddedArchiver();
    support::RecordingHost host;
    ScriptedDialogs dialogs;
    ui::MainWindow w(state, host);
    w.SetPathDialogs(&dialogs);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    const std::string levels = dir.Join("levels");
    // Written after the window exists, so only the browse below can pick it up.
    dir.WriteFile("levels/escape.gob", EpisodeGob("Escape From Nar Shaddaa", "1"));

    // A cancelled folder dialog changes nothing.
    dialogs.Folders = {""};
    QTest::mouseClick(Child<QPushButton>(w, "BrowseLevels"), Qt::LeftButton);
    QVERIFY(state.LevelsFolder.empty());
    QCOMPARE(host.Shows, 0);

    dialogs.Folders = {levels};
    QTest::mouseClick(Child<QPushButton>(w, "BrowseLevels"), Qt::LeftButton);
    w.WaitForJobs();
    QCOMPARE(state.LevelsFolder, levels);
    QCOMPARE(Child<QLineEdit>(w, "PathLevels")->text(), QString::fromStdString(levels));
    QCOMPARE(host.Shows, 1);
    QCOMPARE(host.Hides, 1);
    // The loose package is moved into the levels store, so the original file is gone and its title
    // appears under Single Player.
    QVERIFY(!platform::FileExists(dir.Join("levels/escape.gob")));
    QTreeWidgetItem* sp = ItemWithKey(packages, "JKSP", "JK");
    QCOMPARE(sp->childCount(), 1);
    QCOMPARE(sp->child(0)->text(0), QStringLiteral("Escape From Nar Shaddaa"));

    // While the refresh runs, neither it nor any other command is offered: a second click
    // starts nothing, and the path fields cannot be edited.
    dir.WriteFile("levels/arena.gob", EpisodeGob("Arena", "2"));
    auto* refresh = Child<QPushButton>(w, "RefreshLists");
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The refresh runs as a background job, already running when the click returns.
    QVERIFY(w.JobRunning());
    QVERIFY(!refresh->isEnabled());
    QVERIFY(!Child<QPushButton>(w, "BrowseLevels")->isEnabled());
    QVERIFY(Child<QLineEdit>(w, "PathLevels")->isReadOnly());
    // This second click lands on a disabled button, so Shows reaching only 2 confirms that no
    // second refresh started.
    QTest::mouseClick(refresh, Qt::LeftButton);
    w.WaitForJobs();
    QVERIFY(refresh->isEnabled());
    QVERIFY(!Child<QLineEdit>(w, "PathLevels")->isReadOnly());
    QVERIFY(!platform::FileExists(dir.Join("levels/arena.gob")));
    QCOMPARE(host.Shows, 2);
    QCOMPARE(host.Hides, 2);
    // Busy is cleared once the job finishes, and the rebuilt tree has its root selected again.
    QVERIFY(!state.Busy);
    QCOMPARE(ItemWithKey(packages, "JKMP", "JK")->childCount(), 1);
    QCOMPARE(packages->selectedItems(), QList<QTreeWidgetItem*>{packages->topLevelItem(0)});
}

void MainWindowTest::filterHidesPackagesButKeepsCategoriesAndKeys() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* filter = Child<QLineEdit>(w, "PackageFilter");
    // Keys of the visible items in tree order, categories included, so one comparison checks both
    // what is hidden and the order.
    const auto shown = [&] {
        QStringList keys;
        for (QTreeWidgetItemIterator it(packages); *it; ++it)
            if (!(*it)->isHidden()) keys << (*it)->data(0, Qt::UserRole).toString();
        return keys;
    };
    // The two roots and six categories are fixed keys that stay whatever the catalogue holds.
    const QStringList fixed = {"JK",   "JKSP",   "JKMP",   "JKMOD",
                               "MOTS", "MOTSSP", "MOTSMP", "MOTSMOD"};

    ClickItem(packages, ItemWithKey(packages, "J2", "JKMP"));
    w.Pass();
    QVERIFY(Child<QPushButton>(w, "ExtractLevel")->isEnabled());
    // Uppercase ARENA matches both "Arena" and "Sith Arena", so the match ignores case; the chosen
    // J2 stays visible and selected.
    QTest::keyClicks(filter, QStringLiteral("ARENA"));
    QStringList expected = {"JK",   "JKSP",   "JKMP",   "J2", "JKMOD",
                            "MOTS", "MOTSSP", "MOTSMP", "M0", "MOTSMOD"};
    QCOMPARE(shown(), expected);
    QCOMPARE(SelectedKey(packages), QStringLiteral("J2"));

    // "mods\" is only in the archive name of the mod; the chosen Arena gives way to its category.
    filter->setText(QStringLiteral("mods\\"));
    QCOMPARE(shown(), QStringList({"JK", "JKSP", "JKMP", "JKMOD", "J0", "MOTS", "MOTSSP", "MOTSMP",
                                   "MOTSMOD"}));
    QCOMPARE(SelectedKey(packages), QStringLiteral("JKMP"));
    w.Pass();
    // With a category selected, Extract is disabled again.
    QVERIFY(!Child<QPushButton>(w, "ExtractLevel")->isEnabled());

    // A rebuild keeps the filter; clearing it shows everything with the same keys.
    w.RebuildTrees();
    // The eight fixed nodes plus J0: the rebuild reapplied the filter still in the field.
    QCOMPARE(shown().size(), 9);
    filter->clear();
    // Cleared, all twelve nodes show, each package under the same key as before the filter.
    QCOMPARE(shown(), QStringList({"JK", "JKSP", "J1", "JKMP", "J2", "JKMOD", "J0", "MOTS",
                                   "MOTSSP", "MOTSMP", "M0", "MOTSMOD"}));
    for (const QString& key : fixed)
        QVERIFY(shown().contains(key));
}

void MainWindowTest::fillsTenThousandItemsAndPrintsTheTime() {
    AppState state;
    support::RecordingHost host;
    // i % 4 == 3 sends a quarter of the rows to MotS; i % 5 == 0 gives type 128, otherwise 1 + i %
    // 2. For example, i = 7 goes to MotS with type 2 as "2.Level_7.rar", and i = 0 goes to JK as
    // "128.Level_0.rar".
    for (int i = 0; i < 10000; ++i) {
        const GameKind game = i % 4 == 3 ? GameKind::MotS : GameKind::JK;
        const std::int32_t type = i % 5 == 0 ? 128 : 1 + i % 2;
        state.Catalogue[GameIndex(game)].push_back(
            {std::to_string(type) + ".Level_" + std::to_string(i) + ".rar",
             "Level number " + std::to_string(i), type});
    }
    // Sixty episodes alternate between the games, thirty each.
    for (int i = 0; i < 60; ++i)
        state.InstalledEpisodes[i % 2].push_back({"e.gob", "Episode " + std::to_string(i)});
    ui::MainWindow w(state, host);
    w.show();
    auto* packages = Child<QTreeWidget>(w, "PackageList");

    QElapsedTimer clock;
    qint64 best = -1;
    // The fastest of five rebuilds is kept to damp scheduling noise; the times are only printed,
    // never checked.
    for (int run = 0; run < 5; ++run) {
        clock.start();
        w.RebuildTrees();
        const qint64 ns = clock.nsecsElapsed();
        best = best < 0 ? ns : qMin(best, ns);
    }
    int items = 0;
    for (QTreeWidgetItemIterator it(packages); *it; ++it)
        ++items;
    // Every catalogue row becomes an item, plus the two roots and six categories.
    QCOMPARE(items, 8 + 10000);

    clock.start();
    w.Pass();
    const qint64 pass = clock.nsecsElapsed();
    clock.start();
    // setText triggers the filter synchronously, so the elapsed time covers one full filtering of
    // the tree.
    Child<QLineEdit>(w, "PackageFilter")->setText(QStringLiteral("number 99"));
    const qint64 filtered = clock.nsecsElapsed();
    qInfo("filling both trees with 10000 + 60 items: %.2f ms (best of 5); one main-loop pass: "
          "%.3f ms; one filter keystroke: %.2f ms",
          best / 1e6, pass / 1e6, filtered / 1e6);
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
