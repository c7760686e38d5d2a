// The main window, frm1: the three path fields with their browse buttons, the package trees,
// the install and uninstall buttons and the launch buttons. Its controls come from frm1.ui.
#pragma once

#include "app/MainWindowLayout.h"
#include "app/MainWindowState.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class frm1;
}

namespace gobshelf {
class PathDialogs;
}

namespace gobshelf::ui {

class DetailsWindow;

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
    // Called by the main loop on every pass while the window is enabled: places the controls
    // for the size in MainPlacement, then sets their states from the selections and paths.
    void LayOutMainWindow();
    void UpdateMainWindowState();

    // The node selected in each tree with its parent's key, as the handlers decode it; none
    // when the tree has no selection.
    std::optional<SelectedNode> SelectedPackageNode() const;
    std::optional<SelectedNode> SelectedEpisodeNode() const;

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

    // The details window while it is open (the main loop lays it out); null otherwise.
    DetailsWindow* Details() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    void fonttimer_Timer();
    void PackageFilter_Change();
    void ExtractLevel_Click();
    void RemoveLevel_Click();
    void LaunchJK_Click();
    void LaunchMotS_Click();
    void PackageList_DoubleClick(QTreeWidgetItem* item);
    void LevelDetails_Click();
    void EpisodeList_DoubleClick(QTreeWidgetItem* item);

private:
    void BrowseExecutable(GameKind game);
    void Launch(GameKind game);
    bool Ask(const std::string& text, const std::string& title);
    void ApplyControls(const MainWindowControls& next, bool all);
    // Hides the package items the filter field rules out; the categories always show.
    void ApplyPackageFilter();

    AppState& state_;
    Host& host_;
    std::unique_ptr<Ui::frm1> ui_;
    // A timer cannot be placed in a design file, so it is made here; it is named "fonttimer"
    // like the controls of the design.
    QTimer* fonttimer_ = nullptr;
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
    QPointer<DetailsWindow> details_;
};

} // namespace gobshelf::ui
