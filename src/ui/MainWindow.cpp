#include "ui/MainWindow.h"

#include "app/ExecutableChecks.h"
#include "app/Lifecycle.h"
#include "app/ModSetRules.h"
#include "app/PackageListRules.h"
#include "app/PathHandlers.h"
#include "app/Settings.h"
#include "app/TreeMenu.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolderLock.h"
#include "catalogue/PackageNotes.h"
#include "core/BusyGuard.h"
#include "launch/DroppedPackages.h"
#include "launch/GameLaunch.h"
#include "launch/InstallEpisode.h"
#include "launch/PackageTree.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "ui/ControlPixels.h"
#include "ui/CorePath.h"
#include "ui/DetailsWindow.h"
#include "ui/FindGamesDialog.h"
#include "ui/JobRunner.h"
#include "ui/ModSetDialog.h"
#include "ui/NotesWindow.h"
#include "ui/Program.h"
#include "ui/QtHost.h"
#include "ui/QtPathDialogs.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace gobshelf::ui {

namespace {

// Item data: the node's key and its number in the order of adding (1-based).
constexpr int kKeyRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;

// The field shows the path decoded from the core's form. While it still shows exactly that, the
// path keeps its own bytes, so that a name that does not decode cleanly survives unchanged.
void CopyFieldText(const QString& text, std::string& path) {
    if (FromCorePath(path) == text) return;
    path = ToCorePath(text);
}

void PutIntoField(QLineEdit* field, const std::string& path) {
    if (!path.empty()) field->setText(FromCorePath(path));
}

QString Shown(const std::string& s) {
    return QString::fromStdString(text::ToDisplayUtf8(s));
}

QTreeWidgetItem* SelectedItem(const QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

std::string KeyOf(const QTreeWidgetItem* item) {
    return item->data(0, kKeyRole).toString().toStdString();
}

// What the item stands for, read back from the keys the trees carry.
std::optional<TreeNodeId> NodeOf(const QTreeWidgetItem* item) {
    std::optional<std::string> parentKey;
    if (const QTreeWidgetItem* parent = item->parent()) parentKey = KeyOf(parent);
    return NodeOfKeys(KeyOf(item), parentKey);
}

std::optional<TreeNodeId> SelectedNodeOf(const QTreeWidget* tree) {
    const QTreeWidgetItem* item = SelectedItem(tree);
    if (!item) return std::nullopt;
    return NodeOf(item);
}

// Builds the whole hierarchy before any of it joins the tree, so the tree takes it in one step
// instead of announcing every item on its own.
void FillTree(QTreeWidget* tree, const std::vector<TreeNode>& nodes,
              std::vector<QTreeWidgetItem*>& numbered) {
    tree->setUpdatesEnabled(false);
    tree->clear();
    numbered.clear();
    numbered.reserve(nodes.size());
    QList<QTreeWidgetItem*> roots;
    std::unordered_map<std::string, QTreeWidgetItem*> parents;
    for (const TreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(QStringList{Shown(node.Text)});
        item->setData(0, kKeyRole, QString::fromStdString(node.Key));
        item->setData(0, kNumberRole, static_cast<int>(numbered.size() + 1));
        if (node.ParentKey.empty()) {
            roots.append(item);
        } else if (const auto p = parents.find(node.ParentKey); p != parents.end()) {
            p->second->addChild(item);
        } else {
            delete item; // a node whose parent is not in the tree cannot be shown
            continue;
        }
        if (IsRootOrCategoryKey(node.Key)) parents.emplace(node.Key, item);
        numbered.push_back(item);
    }
    tree->addTopLevelItems(roots);
    if (!numbered.empty()) tree->setCurrentItem(numbered.front());
    tree->setUpdatesEnabled(true);
}

void SetBold(QTreeWidgetItem* item, bool bold) {
    if (!bold) {
        item->setData(0, Qt::FontRole, QVariant());
        return;
    }
    QFont font = item->treeWidget() ? item->treeWidget()->font() : QFont();
    font.setBold(true);
    item->setFont(0, font);
}

// Un-bolds node number `bold` (when the tree still has it), bolds the selected node and
// remembers its number. A tree without a selection is left as it is.
void EmphasiseSelected(const QTreeWidget* tree, const std::vector<QTreeWidgetItem*>& nodes,
                       int& bold) {
    QTreeWidgetItem* selected = SelectedItem(tree);
    if (!selected) return;
    if (bold >= 1 && static_cast<std::size_t>(bold) <= nodes.size())
        SetBold(nodes[static_cast<std::size_t>(bold) - 1], false);
    SetBold(selected, true);
    bold = selected->data(0, kNumberRole).toInt();
}

// The mark: the window's default-button look and a bold caption.
void SetMarked(QPushButton* button, bool marked) {
    button->setDefault(marked);
    QFont font = button->font();
    font.setBold(marked);
    button->setFont(font);
}

void SetBackground(QLineEdit* field, Rgb colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor(colour.Red, colour.Green, colour.Blue));
    field->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(AppState& state, Host& host, QWidget* parent)
    : QWidget(parent), state_(state), host_(host), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(this);
    emphasisTimer_ = new QTimer(this);
    emphasisTimer_->setObjectName(QStringLiteral("EmphasisTimer"));
    emphasisTimer_->setInterval(50);
    emphasisTimer_->setSingleShot(true);
    ownDialogs_ = std::make_unique<QtPathDialogs>(this);
    dialogs_ = ownDialogs_.get();

    placed_ = {ui_->PathJK,
               ui_->BrowseJK,
               ui_->PathMotS,
               ui_->BrowseMotS,
               ui_->PathLevels,
               ui_->BrowseLevels,
               ui_->StoredPackagesLabel,
               ui_->PackageFilter,
               ui_->PackageList,
               ui_->LaunchMotS,
               ui_->LaunchJK,
               ui_->LevelDetails,
               ui_->RefreshLists,
               ui_->ExtractLevel,
               ui_->RemoveLevel,
               ui_->EpisodeList,
               ui_->InstalledEpisodesLabel,
               ui_->EpMax,
               ui_->Notes,
               ui_->FindGames,
               ui_->ModSets,
               ui_->ModSetLine};
    for (std::size_t i = 0; i < kMainControlCount; ++i) {
        const QRect g = placed_[i]->geometry();
        designed_[i] = {static_cast<double>(g.x()), static_cast<double>(g.y()),
                        static_cast<double>(g.width()), static_cast<double>(g.height())};
    }
    runner_ = new JobRunner(host_, this);
    connect(runner_, &JobRunner::RunningChanged, this, &MainWindow::JobRunningChanged);
    if (auto* shown = dynamic_cast<QtHost*>(&host_))
        shown->SetCancelHandler([this] { runner_->RequestCancel(); });
    MakeActions();
    ApplyControls(controls_, true);

    connect(ui_->PathJK, &QLineEdit::textChanged, this, &MainWindow::PathJK_Change);
    connect(ui_->PathMotS, &QLineEdit::textChanged, this, &MainWindow::PathMotS_Change);
    connect(ui_->PathLevels, &QLineEdit::textChanged, this, &MainWindow::PathLevels_Change);
    connect(ui_->PackageList, &QTreeWidget::itemClicked, this, &MainWindow::PackageList_Click);
    connect(ui_->EpisodeList, &QTreeWidget::itemClicked, this, &MainWindow::EpisodeList_Click);
    connect(emphasisTimer_, &QTimer::timeout, this, &MainWindow::EmphasisTimer_Timer);
    connect(ui_->PackageFilter, &QLineEdit::textChanged, this, &MainWindow::PackageFilter_Change);
    connect(ui_->PackageList, &QTreeWidget::itemDoubleClicked, this,
            &MainWindow::PackageList_DoubleClick);
    connect(ui_->EpisodeList, &QTreeWidget::itemDoubleClicked, this,
            &MainWindow::EpisodeList_DoubleClick);
    setAcceptDrops(true);

    // What the control states depend on. Connected after the handlers, so that a handler's
    // own changes are in when the states follow.
    stateTimer_ = new QTimer(this);
    stateTimer_->setSingleShot(true);
    stateTimer_->setInterval(0);
    connect(stateTimer_, &QTimer::timeout, this, &MainWindow::UpdateMainWindowState);
    for (QTreeWidget* tree : {ui_->PackageList, ui_->EpisodeList}) {
        connect(tree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::ScheduleStateUpdate);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::ScheduleStateUpdate);
    }
    for (QLineEdit* field : {ui_->PathJK, ui_->PathMotS, ui_->PathLevels})
        connect(field, &QLineEdit::textChanged, this, &MainWindow::ScheduleStateUpdate);
    for (QPushButton* button : findChildren<QPushButton*>())
        connect(button, &QPushButton::clicked, this, &MainWindow::ScheduleStateUpdate);
    diskTimer_ = new QTimer(this);
    diskTimer_->setInterval(kDiskTestInterval);
    connect(diskTimer_, &QTimer::timeout, this, &MainWindow::ScheduleStateUpdate);
    diskTimer_->start();

    for (QTreeWidget* tree : {ui_->PackageList, ui_->EpisodeList})
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->PackageList, &QWidget::customContextMenuRequested, this,
            &MainWindow::PackageList_ContextMenu);
    connect(ui_->EpisodeList, &QWidget::customContextMenuRequested, this,
            &MainWindow::EpisodeList_ContextMenu);
}

// The button triggers the action and follows its enabled state; the action runs the slot.
QAction* MainWindow::MakeAction(const QString& text, QPushButton* button,
                                void (MainWindow::*slot)()) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    return action;
}

void MainWindow::MakeActions() {
    Actions& a = actions_;
    a.Refresh =
        MakeAction(QStringLiteral("Refresh"), ui_->RefreshLists, &MainWindow::RefreshLists_Click);
    a.Refresh->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(a.Refresh);
    a.Install =
        MakeAction(QStringLiteral("Install"), ui_->ExtractLevel, &MainWindow::ExtractLevel_Click);
    a.Install->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    a.Install->setShortcutContext(Qt::WidgetShortcut);
    ui_->PackageList->addAction(a.Install);
    a.Uninstall =
        MakeAction(QStringLiteral("Uninstall"), ui_->RemoveLevel, &MainWindow::RemoveLevel_Click);
    a.Uninstall->setShortcut(QKeySequence(Qt::Key_Delete));
    a.Uninstall->setShortcutContext(Qt::WidgetShortcut);
    ui_->EpisodeList->addAction(a.Uninstall);
    a.Notes = MakeAction(QStringLiteral("Notes"), ui_->Notes, &MainWindow::Notes_Click);
    a.LevelDetails = MakeAction(QStringLiteral("Level details..."), ui_->LevelDetails,
                                &MainWindow::LevelDetails_Click);
    a.LaunchJK = MakeAction(QStringLiteral("Launch Jedi Knight"), ui_->LaunchJK,
                            &MainWindow::LaunchJK_Click);
    a.LaunchMotS = MakeAction(QStringLiteral("Launch Mysteries of the Sith"), ui_->LaunchMotS,
                              &MainWindow::LaunchMotS_Click);
    a.FindGames =
        MakeAction(QStringLiteral("Find games..."), ui_->FindGames, &MainWindow::FindGames_Click);
    a.ModSets =
        MakeAction(QStringLiteral("Mods together..."), ui_->ModSets, &MainWindow::ModSets_Click);
    a.BrowseJK =
        MakeAction(QStringLiteral("Find JK.EXE..."), ui_->BrowseJK, &MainWindow::BrowseJK_Click);
    a.BrowseMotS = MakeAction(QStringLiteral("Find JKM.EXE..."), ui_->BrowseMotS,
                              &MainWindow::BrowseMotS_Click);
    a.BrowseLevels = MakeAction(QStringLiteral("Choose the levels folder..."), ui_->BrowseLevels,
                                &MainWindow::BrowseLevels_Click);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        ui_->PackageFilter->setFocus(Qt::ShortcutFocusReason);
        ui_->PackageFilter->selectAll();
    });
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &MainWindow::About);
}

void MainWindow::About() {
    QMessageBox::about(this, QStringLiteral("About Gobshelf"),
                       QStringLiteral("Gobshelf %1\n\n%2\n\nSettings file:\n%3")
                           .arg(QStringLiteral(GOBSHELF_VERSION),
                                QString::fromLatin1(kDesktopProgramDescription),
                                FromCorePath(SettingsFilePath(state_))));
}

// The node under the mouse is chosen first, as a left click would; each entry stands for a
// button and is enabled as the button is; "Show in folder" opens where the node's files lie.
// Nothing while an operation runs (it lets events run).
void MainWindow::ShowTreeMenu(QTreeWidget* tree, const QPoint& at,
                              const std::vector<QAction*>& entries, FolderOfNode folderOf) {
    QTreeWidgetItem* item = tree->itemAt(at);
    if (!item || JobRunning()) return;
    tree->setCurrentItem(item);
    UpdateMainWindowState();
    QMenu menu(this);
    for (QAction* action : entries)
        menu.addAction(action);
    const std::optional<TreeNodeId> node = SelectedNodeOf(tree);
    const std::optional<std::string> folder = node ? folderOf(state_, *node) : std::nullopt;
    QAction* show = menu.addAction(QStringLiteral("Show in folder"));
    show->setEnabled(folder.has_value());
    if (folder)
        connect(show, &QAction::triggered, this, [path = FromCorePath(*folder)] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
    menu.exec(tree->viewport()->mapToGlobal(at));
}

void MainWindow::PackageList_ContextMenu(const QPoint& at) {
    ShowTreeMenu(ui_->PackageList, at, {actions_.Install, actions_.Notes}, StoredPackageFolder);
}

void MainWindow::EpisodeList_ContextMenu(const QPoint& at) {
    ShowTreeMenu(ui_->EpisodeList, at, {actions_.Uninstall, actions_.LevelDetails},
                 InstalledEpisodeFolder);
}

// Work still running is waited for while the window is whole: its end touches the window.
MainWindow::~MainWindow() {
    runner_->WaitUntilIdle();
}

bool MainWindow::JobRunning() const {
    return runner_->Running();
}

void MainWindow::WaitForJobs() {
    runner_->WaitUntilIdle();
}

// The one place where a job's start and end set what the player may do meanwhile.
void MainWindow::JobRunningChanged(bool running) {
    for (QLineEdit* field : {ui_->PathJK, ui_->PathMotS, ui_->PathLevels})
        field->setReadOnly(running);
    ApplyControls(controls_, true);
    if (running) return;
    if (!ui_->PackageFilter->text().isEmpty()) ApplyPackageFilter();
    ScheduleStateUpdate();
    if (!pendingDrops_.empty() && !FilesSettling()) {
        std::vector<std::string> next = std::move(pendingDrops_);
        pendingDrops_.clear();
        // The same file dropped twice meanwhile is filed once.
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        DropPackages(next);
    }
    if (folderWatcher_ && !JobRunning()) WatchTick();
}

void MainWindow::StartInLevelsFolder(std::function<void(Host&)> work, std::function<void()> done) {
    runner_->Start(
        [this, work = std::move(work)](Host& host) {
            const LevelsFolderLock lock = LockLevelsFolder(state_.LevelsFolder);
            if (lock.Refused) {
                host.HideLoading();
                host.ShowMessage(lock.Problem, "Gobshelf");
                return;
            }
            work(host);
        },
        std::move(done));
}

std::function<void()> MainWindow::RebuildTreesFromWorker() {
    return [this] { runner_->OnWindowThread([this] { RebuildTrees(); }); };
}

void MainWindow::FillPathFields() {
    PutIntoField(ui_->PathJK, state_.JKExePath);
    PutIntoField(ui_->PathMotS, state_.MotSExePath);
    PutIntoField(ui_->PathLevels, state_.LevelsFolder);
}

void MainWindow::SetLevelDetailsTip() {
    ui_->LevelDetails->setToolTip(
        QStringLiteral("This will extract the selected level in order to show you some details."));
}

void MainWindow::SetPathDialogs(PathDialogs* dialogs) {
    dialogs_ = dialogs ? dialogs : ownDialogs_.get();
}

void MainWindow::SetQuestion(Question question) {
    question_ = std::move(question);
}

bool MainWindow::Ask(const std::string& text, const std::string& title) {
    if (question_) return question_(text, title);
    QMessageBox box(QMessageBox::Question, Shown(title), Shown(text),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText); // the text names the package's files
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::RebuildTrees() {
    const PackageTrees trees = BuildPackageTrees(state_);
    FillTree(ui_->PackageList, trees.PackageList, packageNodes_);
    FillTree(ui_->EpisodeList, trees.EpisodeList, episodeNodes_);
    if (!ui_->PackageFilter->text().isEmpty()) ApplyPackageFilter();
    if (modSets_) {
        modSets_->CatalogueChanged();
        ShowModSetLine();
    }
    ScheduleStateUpdate();
}

void MainWindow::LayOutMainWindow() {
    const MainWindowRects rects = gobshelf::LayOutMainWindow(
        state_.MainPlacement.Width, state_.MainPlacement.Height, designed_);
    for (std::size_t i = 0; i < kMainControlCount; ++i) {
        const QRect target = Pixels(rects[i]);
        if (placed_[i]->geometry() != target) placed_[i]->setGeometry(target);
    }
}

std::optional<TreeNodeId> MainWindow::SelectedPackageNode() const {
    return SelectedNodeOf(ui_->PackageList);
}
std::optional<TreeNodeId> MainWindow::SelectedEpisodeNode() const {
    return SelectedNodeOf(ui_->EpisodeList);
}

void MainWindow::Pass() {
    state_.MainPlacement = OuterPlacement(*this);
    LayOutMainWindow();
    UpdateMainWindowState();
}

void MainWindow::ScheduleStateUpdate() {
    if (!stateTimer_->isActive()) stateTimer_->start();
}

// While the details window is open, this window is disabled and left as it is; it catches up
// when it is enabled again.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isEnabled()) return;
    state_.MainPlacement = OuterPlacement(*this);
    LayOutMainWindow();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isEnabled()) state_.MainPlacement = OuterPlacement(*this);
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled()) Pass();
}

void MainWindow::UpdateMainWindowState() {
    // The work reads and writes the state the rules read; its end brings them up to date.
    if (!isEnabled() || JobRunning()) return;
    MainWindowInputs inputs;
    inputs.Package = SelectedPackageNode();
    inputs.Episode = SelectedEpisodeNode();
    CheckMainWindowPaths(state_, inputs);
    MainWindowControls next = controls_;
    gobshelf::UpdateMainWindowState(next, state_, state_, inputs);
    ApplyControls(next, false);
}

// Touches only what changed, so a pass with nothing new repaints nothing.
void MainWindow::ApplyControls(const MainWindowControls& next, bool all) {
    const MainWindowControls& was = controls_;
    // While a job runs, no command that would start another is offered.
    const bool free = !JobRunning();
    const Actions& a = actions_;
    if (all || next.ExtractLevelEnabled != was.ExtractLevelEnabled)
        a.Install->setEnabled(next.ExtractLevelEnabled && free);
    if (all || next.RemoveLevelEnabled != was.RemoveLevelEnabled)
        a.Uninstall->setEnabled(next.RemoveLevelEnabled && free);
    if (all || next.LevelDetailsEnabled != was.LevelDetailsEnabled)
        a.LevelDetails->setEnabled(next.LevelDetailsEnabled && free);
    if (all || next.NotesEnabled != was.NotesEnabled)
        a.Notes->setEnabled(next.NotesEnabled && free);
    if (all)
        for (QAction* always :
             {a.Refresh, a.FindGames, a.ModSets, a.BrowseJK, a.BrowseMotS, a.BrowseLevels})
            always->setEnabled(free);
    const auto launch = [all, free](QAction* action, QPushButton* button,
                                    const LaunchButtonState& now, const LaunchButtonState& before) {
        if (all || now.Enabled != before.Enabled) action->setEnabled(now.Enabled && free);
        if (all || now.ToolTip != before.ToolTip)
            button->setToolTip(PlainToolTip(Shown(now.ToolTip)));
        if (all || now.Marked != before.Marked) SetMarked(button, now.Marked);
    };
    launch(a.LaunchJK, ui_->LaunchJK, next.LaunchJK, was.LaunchJK);
    launch(a.LaunchMotS, ui_->LaunchMotS, next.LaunchMotS, was.LaunchMotS);
    if (all || next.PathJKColour != was.PathJKColour) SetBackground(ui_->PathJK, next.PathJKColour);
    if (all || next.PathMotSColour != was.PathMotSColour)
        SetBackground(ui_->PathMotS, next.PathMotSColour);
    if (all || next.PathLevelsColour != was.PathLevelsColour)
        SetBackground(ui_->PathLevels, next.PathLevelsColour);
    if (all || next.EpMaxCaption != was.EpMaxCaption)
        ui_->EpMax->setText(QString::fromStdString(next.EpMaxCaption));
    controls_ = next;
}

void MainWindow::PathJK_Change(const QString& text) {
    CopyFieldText(text, state_.JKExePath);
    ui_->PathJK->setToolTip(
        PlainToolTip(FromCorePath(ExecutableFieldTip(state_.JKExePath, GameKind::JK))));
}
void MainWindow::PathMotS_Change(const QString& text) {
    CopyFieldText(text, state_.MotSExePath);
    ui_->PathMotS->setToolTip(
        PlainToolTip(FromCorePath(ExecutableFieldTip(state_.MotSExePath, GameKind::MotS))));
}
void MainWindow::PathLevels_Change(const QString& text) {
    CopyFieldText(text, state_.LevelsFolder);
}

void MainWindow::BrowseExecutable(GameKind game) {
    if (JobRunning()) return;
    if (!BrowseGameExecutable(state_, game, *dialogs_)) return;
    if (game == GameKind::JK)
        PutIntoField(ui_->PathJK, state_.JKExePath);
    else
        PutIntoField(ui_->PathMotS, state_.MotSExePath);
    ScanInstalledEpisodes(state_, host_);
    RebuildTrees();
    BuildResourceIndex(state_, host_);
}

void MainWindow::FindGames_Click() {
    if (JobRunning()) return;
    const InstallSearch search = FindGameInstalls(PlacesOfThisSystem());
    if (search.Installs.empty()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Find games"),
                        QStringLiteral("Neither Jedi Knight nor Mysteries of the Sith was found in "
                                       "Steam, GOG, Heroic, Lutris, the usual folders, Wine "
                                       "prefixes or OpenJKDF2's data folders. Choose the game's "
                                       "program with the ... button beside its field."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    FindGamesDialog dialog(search.Installs, {state_.JKExePath, state_.MotSExePath}, this);
    if (dialog.exec() != QDialog::Accepted) return;
    bool changed = false;
    for (GameKind game : kAllGames) {
        const auto chosen = dialog.Chosen(game);
        if (!chosen) continue;
        QLineEdit* field = game == GameKind::JK ? ui_->PathJK : ui_->PathMotS;
        PutIntoField(field, chosen->Executable);
        DetectRaisedLimits(state_, game, chosen->Executable);
        changed = true;
    }
    if (!changed) return;
    ScanInstalledEpisodes(state_, host_);
    RebuildTrees();
    BuildResourceIndex(state_, host_);
}

void MainWindow::BrowseJK_Click() {
    BrowseExecutable(GameKind::JK);
}
void MainWindow::BrowseMotS_Click() {
    BrowseExecutable(GameKind::MotS);
}

void MainWindow::BrowseLevels_Click() {
    if (JobRunning()) return;
    const std::string folder = dialogs_->ChooseFolder();
    if (!platform::FolderExists(folder)) return;
    state_.LevelsFolder = folder;
    PutIntoField(ui_->PathLevels, folder);
    StartInLevelsFolder(
        [this](Host& host) {
            host.ShowLoading(0);
            state_.ProgressBase = 0;
            (void)RunCataloguePass(state_, host);
            host.HideLoading();
        },
        [this] { RebuildTrees(); });
}

// Files still being saved into the levels folder are waited for: the refresh starts once they
// have settled, as one.
void MainWindow::RefreshLists_Click() {
    if (FilesSettling()) {
        pendingRefresh_ = true;
        return;
    }
    StartRefresh();
}

void MainWindow::StartRefresh() {
    pendingRefresh_ = false;
    if (folderWatcher_) (void)watch_.TakeReady(LevelsFolderWatch::Clock::now());
    StartInLevelsFolder(
        [this](Host& host) {
            host.ShowLoading(0);
            state_.ProgressBase = 0;
            (void)RefreshLists(state_, host);
            host.HideLoading();
        },
        [this] { RebuildTrees(); });
}

void MainWindow::PackageList_Click() {
    emphasisTimer_->setInterval(50);
    emphasisTimer_->start();
}
void MainWindow::EpisodeList_Click() {
    PackageList_Click();
}

void MainWindow::EmphasisTimer_Timer() {
    emphasisTimer_->stop();
    EmphasiseSelected(ui_->PackageList, packageNodes_, boldPackageNode_);
    EmphasiseSelected(ui_->EpisodeList, episodeNodes_, boldEpisodeNode_);
}

// While a job runs the catalogue may change under the filter; its end applies it.
void MainWindow::PackageFilter_Change() {
    if (!JobRunning()) ApplyPackageFilter();
}

void MainWindow::ApplyPackageFilter() {
    const std::string filter = ui_->PackageFilter->text().toStdString();
    // Taken first: the tree drops a row from the selection as the row is hidden.
    QTreeWidgetItem* selected = SelectedItem(ui_->PackageList);
    for (QTreeWidgetItem* item : packageNodes_) {
        const std::optional<TreeNodeId> node = NodeOf(item);
        const bool shown = !node || ShownByFilter(state_, *node, filter);
        if (item->isHidden() == shown) item->setHidden(!shown);
    }
    // A package the filter hides cannot stay chosen: its category takes the selection.
    if (selected && selected->isHidden()) ui_->PackageList->setCurrentItem(selected->parent());
}

} // namespace gobshelf::ui

namespace gobshelf::ui {

void MainWindow::ExtractLevel_Click() {
    const std::optional<TreeNodeId> node = SelectedPackageNode();
    if (!node) return;
    const PackageEntry* package = PackageOfNode(state_, *node);
    const std::string episodeName = package ? package->EpisodeName : std::string();
    StartInLevelsFolder([this, key = node->Key(), episodeName](Host& host) {
        ExtractLevel(
            state_, host, key,
            [&](const std::vector<std::string>& names) {
                bool replace = false;
                runner_->OnWindowThread(
                    [&] { replace = Ask(ReplaceQuestionText(episodeName, names), "Gobshelf"); });
                return replace;
            },
            RebuildTreesFromWorker());
    });
}

void MainWindow::RemoveLevel_Click() {
    const std::optional<TreeNodeId> node = SelectedEpisodeNode();
    if (!node) return;
    StartInLevelsFolder([this, key = node->Key()](Host& host) {
        RemoveLevel(state_, host, key, RebuildTreesFromWorker());
    });
}

// The game runs on: the window answers meanwhile, without starting anything else.
// With mods put together for the game, those (any no longer stored left out when the player
// agrees); otherwise the mod chosen in the list, if any.
void MainWindow::Launch(GameKind game) {
    if (modSets_ && !modSets_->Chosen(game).empty()) {
        const ModSetRows set = RowsOfModSet(state_, game, modSets_->Chosen(game));
        if (!set.Missing.empty()) {
            std::string missing;
            for (const std::string& m : set.Missing)
                missing += (missing.empty() ? "" : ", ") + m;
            if (!Ask("These mods chosen to play together are no longer stored: " + missing +
                         ". Play without them?",
                     "Gobshelf"))
                return;
        }
        runner_->Start([this, game, rows = set.Rows](Host& host) {
            LaunchGameWithMods(state_, host, game, rows);
        });
        return;
    }
    const std::optional<int> modRow = ModRowFor(game, SelectedPackageNode());
    runner_->Start([this, game, modRow](Host& host) { LaunchGame(state_, host, game, modRow); });
}

void MainWindow::ModSets_Click() {
    if (!modSets_) {
        modSets_ = new ModSetDialog(state_, *runner_, this);
        connect(modSets_, &ModSetDialog::setChanged, this, &MainWindow::ShowModSetLine);
    }
    const std::optional<TreeNodeId> node = SelectedPackageNode();
    modSets_->ShowGame(node ? node->Game : GameKind::JK);
    modSets_->show();
    modSets_->raise();
    modSets_->activateWindow();
}

// The line below the launch buttons: what each game's launch takes with it.
void MainWindow::ShowModSetLine() {
    QStringList lines;
    for (GameKind game : kAllGames) {
        if (!modSets_ || modSets_->Chosen(game).empty()) continue;
        std::vector<std::string> names;
        for (int row : RowsOfModSet(state_, game, modSets_->Chosen(game)).Rows)
            names.push_back(
                state_.Catalogue[GameIndex(game)][static_cast<std::size_t>(row)].EpisodeName);
        lines << Shown(std::string(GameTitle(game)) + " with " +
                       ModSetSummary(names, modSets_->Overrides(game)));
    }
    ui_->ModSetLine->setText(lines.join(QStringLiteral("  |  ")));
    ui_->ModSetLine->setToolTip(PlainToolTip(ui_->ModSetLine->text()));
}

void MainWindow::LaunchJK_Click() {
    Launch(GameKind::JK);
}
void MainWindow::LaunchMotS_Click() {
    Launch(GameKind::MotS);
}

// A single or multiplayer package installs as with its button; anything else does what the
// tree does with a double-click.
void MainWindow::PackageList_DoubleClick(QTreeWidgetItem* item) {
    const std::optional<TreeNodeId> node = item ? NodeOf(item) : std::nullopt;
    if (!node || !InstallsOnDoubleClick(*node)) return;
    if (SelectedItem(ui_->PackageList) != item) ui_->PackageList->setCurrentItem(item);
    ExtractLevel_Click();
}

// A closed window waits for its deletion until events run again; it no longer counts.
DetailsWindow* MainWindow::Details() const {
    return details_ && details_->isVisible() ? details_.data() : nullptr;
}

// The main window steps aside (hidden and disabled) for the details window, which gives it back
// when it closes.
void MainWindow::LevelDetails_Click() {
    if (Details() || JobRunning()) return;
    const std::optional<TreeNodeId> node = SelectedEpisodeNode();
    if (!node) return;
    UpdateMainWindowState(); // SelectedEpisodeRow follows the selection
    const std::optional<DetailsTarget> target =
        DetailsTargetOf(state_, *node, state_.SelectedEpisodeRow);
    if (!target) return;
    const std::optional<TreeNodeId> package = SelectedPackageNode();

    setEnabled(false);
    hide();
    // Kept aside: the window records its placement as it is shown, moved and resized.
    const Placement saved = state_.DetailsPlacement;
    auto* details = new DetailsWindow(state_, host_, *this, *runner_);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details_ = details;
    details->show();
    if (saved.IsComplete()) ApplyPlacement(*details, saved);
    // Mods put together for the game go with it; otherwise the mod chosen in the list.
    std::optional<std::string> caption = ModSelectedCaption(state_, target->Game, package);
    std::vector<int> mods;
    if (const std::optional<int> row = ModRowFor(target->Game, package)) mods.push_back(*row);
    if (modSets_ && !modSets_->Chosen(target->Game).empty()) {
        mods = RowsOfModSet(state_, target->Game, modSets_->Chosen(target->Game)).Rows;
        std::vector<std::string> names;
        for (int row : mods)
            names.push_back(state_.Catalogue[GameIndex(target->Game)][static_cast<std::size_t>(row)]
                                .EpisodeName);
        caption = "Played with " + ModSetSummary(names, modSets_->Overrides(target->Game));
    }
    details->Open(*target, caption, mods);
}

NotesWindow* MainWindow::NotesViewer() const {
    return notes_ && notes_->isVisible() ? notes_.data() : nullptr;
}

// One viewer, beside the main window: the notes of another package replace what it shows.
// The archive is read as a job, so nothing can change it meanwhile.
void MainWindow::Notes_Click() {
    const std::optional<TreeNodeId> node = SelectedPackageNode();
    const PackageEntry* package = node ? PackageOfNode(state_, *node) : nullptr;
    if (!package || JobRunning()) return;
    const GameKind game = node->Game;
    const PackageEntry entry = *package;
    auto notes = std::make_shared<PackageNotes>();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    runner_->Start(
        [this, game, entry, notes](Host&) { *notes = ReadStoredPackageNotes(state_, game, entry); },
        [this, entry, notes] {
            QGuiApplication::restoreOverrideCursor();
            if (!notes_) {
                notes_ = new NotesWindow(this);
                notes_->setAttribute(Qt::WA_DeleteOnClose);
            }
            notes_->ShowNotes(entry.EpisodeName, *notes);
            notes_->show();
            notes_->raise();
            notes_->activateWindow();
        });
}

// An installed episode opens its details window, as LevelDetails does.
void MainWindow::EpisodeList_DoubleClick(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;
    if (SelectedItem(ui_->EpisodeList) != item) ui_->EpisodeList->setCurrentItem(item);
    LevelDetails_Click();
}

// Files dropped while other work runs are filed once it has ended, never refused.
void MainWindow::DropPackages(const std::vector<std::string>& paths) {
    if (JobRunning() || FilesSettling()) {
        pendingDrops_.insert(pendingDrops_.end(), paths.begin(), paths.end());
        return;
    }
    StartInLevelsFolder([this, paths](Host& host) {
        FileDroppedPackages(state_, host, paths, RebuildTreesFromWorker());
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(ToCorePath(QDir::toNativeSeparators(url.toLocalFile())));
    if (paths.empty()) return;
    event->acceptProposedAction();
    // Filed after the drop has finished, so the program the files came from is not kept
    // waiting while they are copied and filed.
    QTimer::singleShot(0, this, [this, paths] { DropPackages(paths); });
}

void MainWindow::WatchLevelsFolder() {
    if (folderWatcher_) return;
    folderWatcher_ = new QFileSystemWatcher(this);
    connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, this, &MainWindow::WatchTick);
    // Growth is seen by looking again: a file being written tells the watcher nothing more.
    watchTimer_ = new QTimer(this);
    watchTimer_->setInterval(500);
    connect(watchTimer_, &QTimer::timeout, this, &MainWindow::WatchTick);
    watchTimer_->start();
    WatchTick();
}

bool MainWindow::FilesSettling() {
    return folderWatcher_ && watch_.Settling(LevelsFolderWatch::Clock::now());
}

// Looks at the levels folder; once what was saved there has settled, files it (with any files
// dropped or a refresh asked for meanwhile) in one pass.
void MainWindow::WatchTick() {
    if (JobRunning()) return; // the job's end looks again
    const std::string& levels = state_.LevelsFolder;
    if (levels != watchedFolder_) {
        if (!watchedFolder_.empty()) folderWatcher_->removePath(FromCorePath(watchedFolder_));
        watch_.Reset();
        watchedFolder_ = levels;
        if (platform::FolderExists(levels)) folderWatcher_->addPath(FromCorePath(levels));
    }
    if (!platform::FolderExists(levels)) return;
    const auto now = LevelsFolderWatch::Clock::now();
    watch_.Look(platform::ListFolder(levels), now);
    const bool ready = watch_.TakeReady(now);
    if (watch_.Settling(now)) return;
    if (!pendingDrops_.empty()) {
        std::vector<std::string> next = std::move(pendingDrops_);
        pendingDrops_.clear();
        DropPackages(next); // its pass files the rest too
    } else if (ready || pendingRefresh_) {
        StartRefresh();
    }
}

void MainWindow::BringToFront() {
    QWidget* front = Details() ? static_cast<QWidget*>(Details()) : this;
    front->show();
    front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    front->raise();
    front->activateWindow();
}

} // namespace gobshelf::ui
