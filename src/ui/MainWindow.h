// The main window: the three path fields with their browse buttons, the package trees, the
// install and uninstall buttons and the launch buttons. Its controls come from MainWindow.ui.
#pragma once

#include "app/MainWindowLayout.h"
#include "app/MainWindowState.h"
#include "catalogue/LevelsFolderWatch.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QDragEnterEvent;
class QDropEvent;
class QMoveEvent;
class QPushButton;
class QResizeEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class MainWindow;
}

namespace gobshelf {
class PathDialogs;
}

namespace gobshelf::ui {

class DetailsWindow;
class JobRunner;
class ModSetDialog;
class NotesWindow;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppState& state, Host& host, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Puts each path that is not empty into its field.
    void FillPathFields();
    void SetLevelDetailsTip();

    // Fills both trees from the catalogue and the installed-episode lists and selects the
    // "Jedi Knight" root of each.
    void RebuildTrees();
    // Places the controls for the size in MainPlacement.
    void LayOutMainWindow();
    // Sets the controls' states from the selections and the paths (with the paths' disk tests).
    void UpdateMainWindowState();
    // All the window keeps up to date, at once: records its placement in MainPlacement, lays
    // out the controls and sets their states. The window does this itself when what it
    // depends on changes: its size and place, a selection, a path, a handler's end, and the
    // files the paths name (looked at every kDiskTestInterval).
    void Pass();
    static constexpr int kDiskTestInterval = 500; // milliseconds

    // The node selected in each tree with its parent's key, as the handlers decode it; none
    // when the tree has no selection.
    std::optional<TreeNodeId> SelectedPackageNode() const;
    std::optional<TreeNodeId> SelectedEpisodeNode() const;

    // Replaces the file and folder dialogs and the Retry/Cancel message; null restores the
    // real ones. The window does not own them.
    void SetPathDialogs(PathDialogs* dialogs);

    // A question with Yes and No; true for Yes. The window asks with a message box; a test
    // answers instead.
    using Question = std::function<bool(const std::string& text, const std::string& title)>;
    // Replaces the message box; an empty function restores it.
    void SetQuestion(Question question);

    // Copies the dropped packages (GOB and GOO files, or folders holding them) into the levels
    // folder and files them away as a refresh does. Paths are 8-bit.
    void DropPackages(const std::vector<std::string>& paths);

    // Files the packages and downloads saved into the levels folder while the window is open,
    // once each has not changed for two seconds; a refresh or a drop meanwhile waits for them.
    void WatchLevelsFolder();
    // Brings the window (or the details window in front of it) to the front.
    void BringToFront();

    // Whether long work started here (a pass, an install, a game) runs; while it does, the
    // commands that would start more are disabled and files dropped wait their turn.
    bool JobRunning() const;
    // Lets Qt's event loop run until no such work runs.
    void WaitForJobs();

    // The details window while it is open; null otherwise.
    DetailsWindow* Details() const;
    // The notes viewer while it is open; null otherwise.
    NotesWindow* NotesViewer() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void PathJK_Change(const QString& text);
    void PathMotS_Change(const QString& text);
    void PathLevels_Change(const QString& text);
    void BrowseJK_Click();
    void BrowseMotS_Click();
    void BrowseLevels_Click();
    void RefreshLists_Click();
    void PackageList_Click();
    void EpisodeList_Click();
    void EmphasisTimer_Timer();
    void PackageFilter_Change();
    void ExtractLevel_Click();
    void RemoveLevel_Click();
    void LaunchJK_Click();
    void LaunchMotS_Click();
    void PackageList_DoubleClick(QTreeWidgetItem* item);
    void LevelDetails_Click();
    void Notes_Click();
    void FindGames_Click();
    void ModSets_Click();
    void EpisodeList_DoubleClick(QTreeWidgetItem* item);
    void PackageList_ContextMenu(const QPoint& at);
    void EpisodeList_ContextMenu(const QPoint& at);
    void About();

private:
    // A tree's context menu: the commands' actions, then "Show in folder".
    using FolderOfNode = std::optional<std::string> (*)(const AppState&, const TreeNodeId&);
    void ShowTreeMenu(QTreeWidget* tree, const QPoint& at, const std::vector<QAction*>& entries,
                      FolderOfNode folderOf);
    // One action per command, shared by its button, the context menus and its keys: F5
    // refreshes, Enter installs the stored package chosen, Delete uninstalls the installed
    // one; Ctrl+F goes to the filter, F1 or "?" tells the version.
    void MakeActions();
    QAction* MakeAction(const QString& text, QPushButton* button, void (MainWindow::*slot)());
    // Sets the commands' and the path fields' states for a job starting or ending.
    void JobRunningChanged(bool running);
    // For work on the worker: rebuilds the trees on the window's thread, the work waiting.
    std::function<void()> RebuildTreesFromWorker();
    // Starts work that changes the levels folder: it holds the folder's lock meanwhile, and is
    // refused with a word when another Gobshelf keeps it.
    void StartInLevelsFolder(std::function<void(Host&)> work, std::function<void()> done = {});
    // The states follow once the event that changed them is over (many changes, one update).
    void ScheduleStateUpdate();
    void BrowseExecutable(GameKind game);
    void Launch(GameKind game);
    bool Ask(const std::string& text, const std::string& title);
    void ApplyControls(const MainWindowControls& next, bool all);
    // Hides the package items the filter field rules out; the categories always show.
    void ApplyPackageFilter();

    AppState& state_;
    Host& host_;
    std::unique_ptr<Ui::MainWindow> ui_;
    // Shortly after a click in a tree, the selected nodes are shown in bold. A timer cannot be
    // placed in a design file, so it is made here, named "EmphasisTimer" like the controls.
    QTimer* emphasisTimer_ = nullptr;
    QTimer* stateTimer_ = nullptr; // single shot: ScheduleStateUpdate
    QTimer* diskTimer_ = nullptr;  // repeating: the paths' files may come and go
    std::unique_ptr<PathDialogs> ownDialogs_;
    PathDialogs* dialogs_ = nullptr;
    Question question_;

    // The controls the layout places, in the order of MainControl, and their designed places.
    std::array<QWidget*, kMainControlCount> placed_{};
    MainWindowRects designed_{};
    // The state the rules left after the last pass (the rules keep some of it between passes).
    MainWindowControls controls_;
    // Each tree's nodes in the order they were added: node number n is entry n - 1.
    std::vector<QTreeWidgetItem*> packageNodes_;
    std::vector<QTreeWidgetItem*> episodeNodes_;
    // The number of each tree's node last shown in bold; the roots (node 1) to begin with.
    int boldPackageNode_ = 1;
    int boldEpisodeNode_ = 1;
    QPointer<DetailsWindow> details_;
    QPointer<NotesWindow> notes_;
    // Mods put together to play, per game; made when first opened.
    QPointer<ModSetDialog> modSets_;
    void ShowModSetLine();
    JobRunner* runner_ = nullptr;
    // Files dropped while a job ran, filed when it ends.
    std::vector<std::string> pendingDrops_;
    // The levels folder's watch: null until WatchLevelsFolder.
    QFileSystemWatcher* folderWatcher_ = nullptr;
    QTimer* watchTimer_ = nullptr;
    LevelsFolderWatch watch_;
    std::string watchedFolder_;
    bool pendingRefresh_ = false; // F5 while files in the levels folder were still changing
    void WatchTick();
    bool FilesSettling();
    void StartRefresh();
    struct Actions {
        QAction* Refresh = nullptr;
        QAction* Install = nullptr;
        QAction* Uninstall = nullptr;
        QAction* Notes = nullptr;
        QAction* LevelDetails = nullptr;
        QAction* LaunchJK = nullptr;
        QAction* LaunchMotS = nullptr;
        QAction* FindGames = nullptr;
        QAction* ModSets = nullptr;
        QAction* BrowseJK = nullptr;
        QAction* BrowseMotS = nullptr;
        QAction* BrowseLevels = nullptr;
    } actions_;
};

} // namespace gobshelf::ui
