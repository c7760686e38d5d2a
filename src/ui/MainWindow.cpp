#include "ui/MainWindow.h"

#include "app/ExecutableChecks.h"
#include "app/PathHandlers.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/GameIndexes.h"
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
#include "ui/Program.h"
#include "ui/QtPathDialogs.h"
#include "ui_frm1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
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

std::optional<SelectedNode> SelectedNodeOf(const QTreeWidget* tree) {
    const QTreeWidgetItem* item = SelectedItem(tree);
    if (!item) return std::nullopt;
    SelectedNode node{KeyOf(item), std::nullopt};
    if (const QTreeWidgetItem* parent = item->parent()) node.ParentKey = KeyOf(parent);
    return node;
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
    : QWidget(parent), state_(state), host_(host), ui_(std::make_unique<Ui::frm1>()) {
    ui_->setupUi(this);
    fonttimer_ = new QTimer(this);
    fonttimer_->setObjectName(QStringLiteral("fonttimer"));
    fonttimer_->setInterval(50);
    fonttimer_->setSingleShot(true);
    ownDialogs_ = std::make_unique<QtPathDialogs>(this);
    dialogs_ = ownDialogs_.get();

    placed_ = {ui_->PathJK,       ui_->BrowseJK,     ui_->PathMotS,    ui_->BrowseMotS,
               ui_->PathLevels,   ui_->BrowseLevels, ui_->lbl1,        ui_->PackageFilter,
               ui_->PackageList,  ui_->LaunchMotS,   ui_->LaunchJK,    ui_->LevelDetails,
               ui_->RefreshLists, ui_->ExtractLevel, ui_->RemoveLevel, ui_->EpisodeList,
               ui_->lbl2,         ui_->EpMax};
    for (std::size_t i = 0; i < kMainControlCount; ++i) {
        const QRect g = placed_[i]->geometry();
        designed_[i] = {static_cast<double>(g.x()), static_cast<double>(g.y()),
                        static_cast<double>(g.width()), static_cast<double>(g.height())};
    }
    ApplyControls(controls_, true);

    connect(ui_->PathJK, &QLineEdit::textChanged, this, &MainWindow::PathJK_Change);
    connect(ui_->PathMotS, &QLineEdit::textChanged, this, &MainWindow::PathMotS_Change);
    connect(ui_->PathLevels, &QLineEdit::textChanged, this, &MainWindow::PathLevels_Change);
    connect(ui_->BrowseJK, &QPushButton::clicked, this, &MainWindow::BrowseJK_Click);
    connect(ui_->BrowseMotS, &QPushButton::clicked, this, &MainWindow::BrowseMotS_Click);
    connect(ui_->BrowseLevels, &QPushButton::clicked, this, &MainWindow::BrowseLevels_Click);
    connect(ui_->RefreshLists, &QPushButton::clicked, this, &MainWindow::RefreshLists_Click);
    connect(ui_->PackageList, &QTreeWidget::itemClicked, this, &MainWindow::PackageList_Click);
    connect(ui_->EpisodeList, &QTreeWidget::itemClicked, this, &MainWindow::EpisodeList_Click);
    connect(fonttimer_, &QTimer::timeout, this, &MainWindow::fonttimer_Timer);
    connect(ui_->PackageFilter, &QLineEdit::textChanged, this, &MainWindow::PackageFilter_Change);
    connect(ui_->ExtractLevel, &QPushButton::clicked, this, &MainWindow::ExtractLevel_Click);
    connect(ui_->RemoveLevel, &QPushButton::clicked, this, &MainWindow::RemoveLevel_Click);
    connect(ui_->LaunchJK, &QPushButton::clicked, this, &MainWindow::LaunchJK_Click);
    connect(ui_->LaunchMotS, &QPushButton::clicked, this, &MainWindow::LaunchMotS_Click);
    connect(ui_->PackageList, &QTreeWidget::itemDoubleClicked, this,
            &MainWindow::PackageList_DoubleClick);
    connect(ui_->LevelDetails, &QPushButton::clicked, this, &MainWindow::LevelDetails_Click);
    connect(ui_->EpisodeList, &QTreeWidget::itemDoubleClicked, this,
            &MainWindow::EpisodeList_DoubleClick);
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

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
    return QMessageBox::question(this, Shown(title), Shown(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::RebuildTrees() {
    const PackageTrees trees = BuildPackageTrees(state_);
    FillTree(ui_->PackageList, trees.PackageList, packageNodes_);
    FillTree(ui_->EpisodeList, trees.EpisodeList, episodeNodes_);
    if (!ui_->PackageFilter->text().isEmpty()) ApplyPackageFilter();
}

void MainWindow::LayOutMainWindow() {
    const MainWindowRects rects = gobshelf::LayOutMainWindow(
        state_.MainPlacement.Width, state_.MainPlacement.Height, designed_);
    for (std::size_t i = 0; i < kMainControlCount; ++i) {
        const QRect target = Pixels(rects[i]);
        if (placed_[i]->geometry() != target) placed_[i]->setGeometry(target);
    }
}

std::optional<SelectedNode> MainWindow::SelectedPackageNode() const {
    return SelectedNodeOf(ui_->PackageList);
}
std::optional<SelectedNode> MainWindow::SelectedEpisodeNode() const {
    return SelectedNodeOf(ui_->EpisodeList);
}

void MainWindow::UpdateMainWindowState() {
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
    if (all || next.ExtractLevelEnabled != was.ExtractLevelEnabled)
        ui_->ExtractLevel->setEnabled(next.ExtractLevelEnabled);
    if (all || next.RemoveLevelEnabled != was.RemoveLevelEnabled)
        ui_->RemoveLevel->setEnabled(next.RemoveLevelEnabled);
    if (all || next.LevelDetailsEnabled != was.LevelDetailsEnabled)
        ui_->LevelDetails->setEnabled(next.LevelDetailsEnabled);
    const auto launch = [all](QPushButton* button, const LaunchButtonState& now,
                              const LaunchButtonState& before) {
        if (all || now.Enabled != before.Enabled) button->setEnabled(now.Enabled);
        if (all || now.ToolTip != before.ToolTip) button->setToolTip(Shown(now.ToolTip));
        if (all || now.Marked != before.Marked) SetMarked(button, now.Marked);
    };
    launch(ui_->LaunchJK, next.LaunchJK, was.LaunchJK);
    launch(ui_->LaunchMotS, next.LaunchMotS, was.LaunchMotS);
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
}
void MainWindow::PathMotS_Change(const QString& text) {
    CopyFieldText(text, state_.MotSExePath);
}
void MainWindow::PathLevels_Change(const QString& text) {
    CopyFieldText(text, state_.LevelsFolder);
}

void MainWindow::BrowseExecutable(GameKind game) {
    const BusyGuard busy(state_);
    if (!busy) return;
    if (!BrowseGameExecutable(state_, game, *dialogs_)) return;
    if (game == GameKind::JK)
        PutIntoField(ui_->PathJK, state_.JKExePath);
    else
        PutIntoField(ui_->PathMotS, state_.MotSExePath);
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

// The guard is held up to the catalogue pass, which takes it for itself: nothing between the
// two lets events run, so no other operation can start in the gap.
void MainWindow::BrowseLevels_Click() {
    {
        const BusyGuard busy(state_);
        if (!busy) return;
        const std::string folder = dialogs_->ChooseFolder();
        if (!platform::FolderExists(folder)) return;
        state_.LevelsFolder = folder;
        PutIntoField(ui_->PathLevels, folder);
        host_.ShowLoading(0);
        state_.ProgressBase = 0;
    }
    if (!RunCataloguePass(state_, host_).Refused) RebuildTrees();
    host_.HideLoading();
}

void MainWindow::RefreshLists_Click() {
    {
        const BusyGuard busy(state_);
        if (!busy) return;
        host_.ShowLoading(0);
        state_.ProgressBase = 0;
        DetectRaisedLimits(state_, GameKind::JK, state_.JKExePath);
        DetectRaisedLimits(state_, GameKind::MotS, state_.MotSExePath);
        BuildResourceIndex(state_, host_);
    }
    if (!RunCataloguePass(state_, host_).Refused) RebuildTrees();
    host_.HideLoading();
}

void MainWindow::PackageList_Click() {
    fonttimer_->setInterval(50);
    fonttimer_->start();
}
void MainWindow::EpisodeList_Click() {
    PackageList_Click();
}

void MainWindow::fonttimer_Timer() {
    fonttimer_->stop();
    EmphasiseSelected(ui_->PackageList, packageNodes_, state_.BoldPackageNode);
    EmphasiseSelected(ui_->EpisodeList, episodeNodes_, state_.BoldEpisodeNode);
}

void MainWindow::PackageFilter_Change() {
    ApplyPackageFilter();
}

void MainWindow::ApplyPackageFilter() {
    const std::string filter = ui_->PackageFilter->text().toStdString();
    // Taken first: the tree drops a row from the selection as the row is hidden.
    QTreeWidgetItem* selected = SelectedItem(ui_->PackageList);
    for (QTreeWidgetItem* item : packageNodes_) {
        if (!item->parent() || !item->parent()->parent()) continue; // roots and categories
        bool shown = true;
        if (const auto decoded = DecodeItemKey(KeyOf(item))) {
            const auto& rows = state_.Catalogue[GameIndex(decoded->Game)];
            if (static_cast<std::size_t>(decoded->Row) < rows.size())
                shown = PackageMatchesFilter(rows[static_cast<std::size_t>(decoded->Row)], filter);
        }
        if (item->isHidden() == shown) item->setHidden(!shown);
    }
    // A package the filter hides cannot stay chosen: its category takes the selection.
    if (selected && selected->isHidden()) ui_->PackageList->setCurrentItem(selected->parent());
}

} // namespace gobshelf::ui

namespace gobshelf::ui {

void MainWindow::ExtractLevel_Click() {
    const std::optional<SelectedNode> node = SelectedPackageNode();
    if (!node) return;
    std::string episodeName;
    if (const auto item = DecodeItemKey(node->Key)) {
        const auto& rows = state_.Catalogue[GameIndex(item->Game)];
        if (item->Row >= 0 && static_cast<std::size_t>(item->Row) < rows.size())
            episodeName = rows[static_cast<std::size_t>(item->Row)].EpisodeName;
    }
    ExtractLevel(
        state_, host_, node->Key,
        [&](const std::vector<std::string>& names) {
            return Ask(ReplaceQuestionText(episodeName, names), "Gobshelf");
        },
        [this] { RebuildTrees(); });
}

void MainWindow::RemoveLevel_Click() {
    const std::optional<SelectedNode> node = SelectedEpisodeNode();
    if (!node) return;
    RemoveLevel(state_, host_, node->Key, [this] { RebuildTrees(); });
}

void MainWindow::Launch(GameKind game) {
    std::optional<int> modRow;
    if (const std::optional<SelectedNode> node = SelectedPackageNode())
        modRow = SelectedModRow(game, node->Key, node->ParentKey);
    LaunchGame(state_, host_, game, modRow);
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
    if (!item || !item->parent()) return;
    const std::string parent = KeyOf(item->parent());
    for (GameKind game : kAllGames) {
        if (parent == CategoryKey(game, LevelKind::SinglePlayer) ||
            parent == CategoryKey(game, LevelKind::MultiPlayer)) {
            if (SelectedItem(ui_->PackageList) != item) ui_->PackageList->setCurrentItem(item);
            ExtractLevel_Click();
            return;
        }
    }
}

// A closed window waits for its deletion until events run again; it no longer counts.
DetailsWindow* MainWindow::Details() const {
    return details_ && details_->isVisible() ? details_.data() : nullptr;
}

// The main window steps aside (hidden and disabled) for the details window, which gives it back
// when it closes.
void MainWindow::LevelDetails_Click() {
    if (Details() || state_.Busy) return;
    const std::optional<SelectedNode> node = SelectedEpisodeNode();
    if (!node) return;
    UpdateMainWindowState(); // SelectedEpisodeRow follows the selection
    const std::optional<DetailsTarget> target =
        DetailsTargetOf(state_, *node, state_.SelectedEpisodeRow);
    if (!target) return;
    const std::optional<SelectedNode> package = SelectedPackageNode();

    setEnabled(false);
    hide();
    auto* frm2 = new DetailsWindow(state_, host_, *this);
    frm2->setAttribute(Qt::WA_DeleteOnClose);
    details_ = frm2;
    frm2->show();
    if (state_.DetailsPlacement.IsComplete()) ApplyPlacement(*frm2, state_.DetailsPlacement);
    if (!frm2->Open(*target, ModSelectedCaption(state_, target->Game, package),
                    ModRowFor(target->Game, package)))
        frm2->close();
}

// An installed episode opens its details window, as LevelDetails does.
void MainWindow::EpisodeList_DoubleClick(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;
    if (SelectedItem(ui_->EpisodeList) != item) ui_->EpisodeList->setCurrentItem(item);
    LevelDetails_Click();
}

void MainWindow::DropPackages(const std::vector<std::string>& paths) {
    FileDroppedPackages(state_, host_, paths, [this] { RebuildTrees(); });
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

} // namespace gobshelf::ui
