// The main window's install, uninstall and launch buttons, double-clicks and dropped files,
// driven by clicks with the real archiver and a recording wine in place of the game (on Windows
// a recording game the system starts itself).
#include "WindowDriving.h"
#include "catalogue/CataloguePass.h"
#include "downloads/LibarchiveReader.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"
#include "ui/DetailsWindow.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <filesystem>

using namespace gobshelf;
namespace fs = std::filesystem;

namespace {

using namespace ui_test;

// Started through wine, the game's own path is the first argument the recorder sees; started
// directly, its options are.
#ifdef _WIN32
constexpr std::size_t kFirstOption = 0;
#else
constexpr std::size_t kFirstOption = 1;
#endif

std::string Package(const char* title, const char* type) {
    return support::BuildGob(
        {{"episode.jk", support::EpisodeJk(title, type)}, {"jkl\\level.jkl", title}});
}

// Jedi Knight with its Episode folder, a levels folder with a single-player package and a mod
// filed by a pass, and a recording wine first on PATH (on Windows a recording JK.EXE).
struct Fixture {
    support::TempDir dir;
    AppState state;
    support::RecordingHost host;
    std::string record = dir.Join("record.txt");
    support::ScopedPath path{dir.Join("bin")};
    support::RecordedGame game{dir.Join("games/jk/JK.EXE"), dir.Join("bin"), record};

    Fixture() {
        state.DataFolder = dir.Join("data");
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
        state.LevelsFolder = dir.Join("levels");
        state.JKExePath = dir.Join("games/jk/JK.EXE");
        fs::create_directories(dir.Join("games/jk/Episode"));
        dir.WriteFile("levels/escape.gob", Package("Escape", "1"));
        dir.WriteFile("levels/mymod.gob", support::BuildGob({{"cog\\a.cog", "cog"}}));
        support::RecordingHost quiet;
        (void)RunCataloguePass(state, quiet);
    }
    std::string Episode(const char* name) const {
        return dir.Join(std::string("games/jk/Episode/") + name);
    }
};

} // namespace

class MainWindowLaunchTest : public QObject {
    Q_OBJECT
private slots:
    void installAndUninstallByClicks();
    void replacingAskedThroughTheQuestion();
    void launchWithTheSelectedModByClick();
    void doubleClicksInstallOnlyPackages();
    void droppedFilesAreFiledAndTheTreesRebuilt();
    void keysAndContextMenusInstallAndUninstall();
    void twoModsPutTogetherAndLaunched();
};

void MainWindowLaunchTest::installAndUninstallByClicks() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");
    auto* extract = Child<QPushButton>(w, "ExtractLevel");
    auto* remove = Child<QPushButton>(w, "RemoveLevel");

    ClickItem(packages, ItemWithKey(packages, "J0", "JKSP"));
    w.Pass();
    QVERIFY(extract->isEnabled());
    QTest::mouseClick(extract, Qt::LeftButton);
    w.WaitForJobs();
    QVERIFY(fs::exists(f.Episode("escape.gob")));
    QTreeWidgetItem* installed = ItemWithKey(episodes, "J0", "JK");
    QVERIFY(installed);
    QCOMPARE(installed->text(0), QStringLiteral("Escape"));
    QVERIFY(ItemWithKey(packages, "J0", "JKSP")); // still stored
    QCOMPARE(f.host.Shows, f.host.Hides);

    ClickItem(episodes, installed);
    w.Pass();
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    w.WaitForJobs();
    QVERIFY(!fs::exists(f.Episode("escape.gob")));
    QCOMPARE(episodes->topLevelItem(0)->childCount(), 0);
    QVERIFY(fs::exists(f.dir.Join("levels/JK/1.Escape.rar")));
    QVERIFY(!f.host.PaintsWith("Putting back...").empty());
    QVERIFY(f.host.Messages.empty());
}

void MainWindowLaunchTest::replacingAskedThroughTheQuestion() {
    Fixture f;
    f.dir.WriteFile("games/jk/Episode/escape.gob", "the player's own");
    ui::MainWindow w(f.state, f.host);
    QStringList questions;
    bool answer = false;
    w.SetQuestion([&](const std::string& text, const std::string&) {
        questions << QString::fromStdString(text);
        return answer;
    });
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    ClickItem(packages, ItemWithKey(packages, "J0", "JKSP"));
    w.Pass();
    QTest::mouseClick(Child<QPushButton>(w, "ExtractLevel"), Qt::LeftButton);
    w.WaitForJobs();
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].contains(QString::fromStdString(f.Episode("escape.gob"))));
    QCOMPARE(QString::fromStdString(support::ReadFileBytes(f.Episode("escape.gob"))),
             QStringLiteral("the player's own"));

    answer = true;
    ClickItem(packages, ItemWithKey(packages, "J0", "JKSP")); // the rebuild chose the root
    w.Pass();
    QTest::mouseClick(Child<QPushButton>(w, "ExtractLevel"), Qt::LeftButton);
    w.WaitForJobs();
    QCOMPARE(questions.size(), 2);
    QCOMPARE(support::ReadFileBytes(f.Episode("escape.gob")), Package("Escape", "1"));
}

void MainWindowLaunchTest::launchWithTheSelectedModByClick() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* launch = Child<QPushButton>(w, "LaunchJK");

    ClickItem(packages, ItemWithKey(packages, "J1", "JKMOD"));
    w.Pass();
    QVERIFY(launch->isEnabled());
    QTest::mouseClick(launch, Qt::LeftButton);
    w.WaitForJobs();
    support::GameRecord r = support::ReadGameRecord(f.record);
    QVERIFY(r.Ran);
    QCOMPARE(r.Arguments.size(), kFirstOption + 8);
    QCOMPARE(r.Arguments[kFirstOption + 6], std::string("-path"));
    QCOMPARE(r.ModFiles, std::vector<std::string>{"mymod.gob"});
    QVERIFY(!fs::exists(ModFolderPath(f.state)));
#ifdef _WIN32
    // Started directly in its own folder, with the command line the game parses itself.
    QVERIFY(fs::equivalent(r.WorkingFolder, f.dir.Join("games/jk")));
    const std::string options = " -debug con -verbose 2 -devmode -windowgui -path ";
    QVERIFY2(r.CommandLine.starts_with('"') &&
                 r.CommandLine.ends_with(options + r.Arguments.back()) &&
                 r.Arguments.back().find(' ') == std::string::npos,
             r.CommandLine.c_str());
#endif

    // With the single-player package selected, the game starts plainly.
    fs::remove(f.record);
    ClickItem(packages, ItemWithKey(packages, "J0", "JKSP"));
    w.Pass();
    QTest::mouseClick(launch, Qt::LeftButton);
    w.WaitForJobs();
    r = support::ReadGameRecord(f.record);
    QVERIFY(r.Ran);
    QCOMPARE(r.Arguments.size(), kFirstOption + 6);

    QVERIFY(f.host.Messages.empty());
}

void MainWindowLaunchTest::doubleClicksInstallOnlyPackages() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");

    QTreeWidgetItem* mod = ItemWithKey(packages, "J1", "JKMOD");
    DoubleClickItem(packages, mod);
    w.WaitForJobs();
    QVERIFY(fs::is_empty(f.dir.Join("games/jk/Episode")));

    QTreeWidgetItem* single = ItemWithKey(packages, "J0", "JKSP");
    DoubleClickItem(packages, single);
    w.WaitForJobs();
    QVERIFY(fs::exists(f.Episode("escape.gob")));
    QTreeWidgetItem* installed = ItemWithKey(episodes, "J0", "JK");
    QVERIFY(installed);

    // An installed episode opens its details window; the main window steps aside until the
    // details window closes.
    DoubleClickItem(episodes, installed);
    w.WaitForJobs();
    QVERIFY(w.Details());
    QVERIFY(!w.isVisible());
    QVERIFY(fs::exists(ModFolderPath(f.state) + "/escape.gob"));
    w.Details()->close();
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());
    QVERIFY(!fs::exists(ModFolderPath(f.state)));
    QVERIFY(fs::exists(f.Episode("escape.gob")));
}

void MainWindowLaunchTest::droppedFilesAreFiledAndTheTreesRebuilt() {
    Fixture f;
    const std::string dropped = f.dir.WriteFile("downloads/arena.gob", Package("Arena", "2"));
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    QVERIFY(!ItemWithKey(packages, "J1", "JKMP"));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    const QPoint at = w.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    w.WaitForJobs();
    QTRY_VERIFY(ItemWithKey(packages, "J1", "JKMP"));
    QCOMPARE(ItemWithKey(packages, "J1", "JKMP")->text(0), QStringLiteral("Arena"));
    QVERIFY(fs::exists(dropped));
    QVERIFY(fs::exists(f.dir.Join("levels/JK/2.Arena.rar")));
}

namespace {

// Opens the tree's context menu on the node and returns its entries as "text" or "(text)" for
// a disabled one, after triggering the one called choose (if any).
QStringList ContextMenu(QTreeWidget* tree, QTreeWidgetItem* item, const QString& choose = {}) {
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            entries << (action->isEnabled() ? action->text() : "(" + action->text() + ")");
            if (action->text() == choose) chosen = action;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
    emit tree->customContextMenuRequested(ShowItem(tree, item));
    return entries;
}

} // namespace

// Enter installs the stored package chosen, Delete uninstalls the installed one; the context
// menus offer the same, enabled as the buttons are, and the folder the node lies in.
void MainWindowLaunchTest::keysAndContextMenusInstallAndUninstall() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* episodes = Child<QTreeWidget>(w, "EpisodeList");

    QCOMPARE(ContextMenu(packages, ItemWithKey(packages, "J1", "JKMOD")),
             QStringList({"(Install)", "Notes", "Show in folder"}));
    w.activateWindow(); // shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ClickItem(packages, ItemWithKey(packages, "J0", "JKSP"));
    w.Pass();
    packages->setFocus();
    QTest::keyClick(packages, Qt::Key_Return);
    w.WaitForJobs();
    QVERIFY(fs::exists(f.Episode("escape.gob")));
    QTreeWidgetItem* installed = ItemWithKey(episodes, "J0", "JK");
    QVERIFY(installed);

    ClickItem(episodes, installed);
    w.Pass();
    episodes->setFocus();
    QTest::keyClick(episodes, Qt::Key_Delete);
    w.WaitForJobs();
    QVERIFY(!fs::exists(f.Episode("escape.gob")));

    // Installed again from the menu, and uninstalled from the other tree's menu.
    QCOMPARE(ContextMenu(packages, ItemWithKey(packages, "J0", "JKSP"), "Install"),
             QStringList({"Install", "Notes", "Show in folder"}));
    w.WaitForJobs();
    QVERIFY(fs::exists(f.Episode("escape.gob")));
    QCOMPARE(ContextMenu(episodes, ItemWithKey(episodes, "J0", "JK"), "Uninstall"),
             QStringList({"Uninstall", "Level details...", "Show in folder"}));
    w.WaitForJobs();
    QVERIFY(!fs::exists(f.Episode("escape.gob")));
    QVERIFY(f.host.Messages.empty());
}

// Two mods ticked in "Mods together", the second dragged first: their shared file is named
// with the copy the game will use, the line below the launch buttons says so, and the launch
// gives the game both, the first one's copy of the shared file loose before them.
void MainWindowLaunchTest::twoModsPutTogetherAndLaunched() {
    Fixture f;
    f.dir.WriteFile("levels/sabers.gob", support::BuildGob({{"cog\\a.cog", "sabers"}}));
    support::RecordingHost quiet;
    (void)RunCataloguePass(f.state, quiet);
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    QTest::mouseClick(Child<QPushButton>(w, "ModSets"), Qt::LeftButton);
    auto* dialog = QApplication::topLevelWidgets().isEmpty()
                       ? nullptr
                       : w.findChild<QDialog*>(QStringLiteral("ModSetDialog"));
    QVERIFY(dialog);
    auto* list = Child<QListWidget>(*dialog, "ModSetList");
    QCOMPARE(list->count(), 2);
    // Ticked, then the second moved to the top (as a drag does).
    for (int k = 0; k < 2; ++k)
        list->item(k)->setCheckState(Qt::Checked);
    QVERIFY(list->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    w.WaitForJobs();
    QCOMPARE(list->item(0)->text(), QStringLiteral("sabers.gob"));
    auto* overlaps = Child<QTreeWidget>(*dialog, "ModSetOverlaps");
    QCOMPARE(overlaps->topLevelItemCount(), 1);
    QCOMPARE(overlaps->topLevelItem(0)->text(0), QStringLiteral("cog\\a.cog"));
    QCOMPARE(overlaps->topLevelItem(0)->text(1), QStringLiteral("Mods\\sabers.gob.rar"));
    QVERIFY(Child<QLabel>(w, "ModSetLine")
                ->text()
                .contains("2 mods together: sabers.gob, mymod.gob; 1 file overridden"));

    w.Pass();
    QTest::mouseClick(Child<QPushButton>(w, "LaunchJK"), Qt::LeftButton);
    w.WaitForJobs();
    const support::GameRecord r = support::ReadGameRecord(f.record);
    QVERIFY(r.Ran);
    QCOMPARE(r.ModFiles, (std::vector<std::string>{"1-sabers.gob", "2-mymod.gob"}));
    QCOMPARE(r.ModFolders, std::vector<std::string>{"cog"});
    QCOMPARE(support::ReadFileBytes(support::ModFolderCopy(f.record) + "/cog/a.cog"),
             std::string("sabers"));
    QVERIFY(!fs::exists(ModFolderPath(f.state)));
}

QTEST_MAIN(MainWindowLaunchTest)
#include "mainwindow_launch_test.moc"
