/*
 * Runs the details window for one package. Open starts a job that scans the package into the
 * shared AppState, and when the job finishes, ShowScan fills the labels and the level list.
 * Choosing a level inspects it and builds one label per level text, which the scroll bar restacks.
 * Both play buttons run the game as a job with the window disabled, and AfterPlay brings the
 * window back. LayOutDetailsWindow places the controls from their designed rectangles and
 * refreshes the play button; closing is refused while a job runs, and otherwise removes the mod
 * folder and re-enables the main window.
 */
#include "ui/DetailsWindow.h"

#include "details/EpisodeScan.h"
#include "details/LevelCut.h"
#include "details/LevelInspection.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "ui/ControlPixels.h"
#include "ui/CorePath.h"
#include "ui/JobRunner.h"
#include "ui/Program.h"
#include "ui_DetailsWindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace gobshelf::ui {

namespace {

// Package text may be in any encoding, so it passes through ToDisplayUtf8 before Qt sees it.
QString Shown(std::string_view s) {
    return QString::fromStdString(text::ToDisplayUtf8(s));
}

// The face asked for where it is installed; otherwise the nearest the system has: a heavy
// sans-serif face, narrowed for the headings' face, which is a condensed one.
QFont TextFont(const LevelTextStyle& style, bool heading) {
    QFont font(QString::fromUtf8(style.FontFace.data(), static_cast<int>(style.FontFace.size())));
    font.setPointSize(style.Points);
    // The fallback applies only when the named family is not installed; an installed face keeps
    // its own weight and width.
    if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive)) {
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies({font.family(), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")});
        font.setWeight(heading ? QFont::Bold : QFont::Black);
        if (heading) font.setStretch(QFont::Condensed);
    }
    return font;
}

void SetTextColour(QWidget* label, Rgb colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(colour.Red, colour.Green, colour.Blue));
    label->setPalette(palette);
}

} // namespace

DetailsWindow::DetailsWindow(AppState& state, Host& host, QWidget& mainWindow, JobRunner& runner)
    : QWidget(nullptr), state_(state), host_(host), mainWindow_(mainWindow), runner_(runner),
      ui_(std::make_unique<Ui::DetailsWindow>()) {
    ui_->setupUi(this);
    // Names and texts come from packages: "<b>" in an episode's title is shown as it is, never
    // taken for markup.
    for (QLabel* label : {ui_->GOBNameLabel, ui_->EpisodeNameLabel, ui_->LevelsInEpisode,
                          ui_->LevelTextsLabel, ui_->NWalkplayers, ui_->ModSelected})
        label->setTextFormat(Qt::PlainText);
    // The scroll bar is a child of the text viewer. Its value counts captions, so one step moves
    // by one caption and a page by three.
    scroll_ = new QScrollBar(Qt::Vertical, ui_->CogstringsUNI);
    scroll_->setObjectName(QStringLiteral("CogstringsUNIScroll"));
    scroll_->setRange(0, 0);
    scroll_->setSingleStep(1);
    scroll_->setPageStep(3);

    // The order of placed_ matches the order of the rectangles that LayOutDetailsWindow computes;
    // designed_ keeps each control's rectangle from the form, taken before anything is moved.
    placed_ = {ui_->GOBNameLabel,    ui_->EpisodeNameLabel, ui_->EpisodeLevelsList,
               ui_->LevelsInEpisode, ui_->ModMaybe,         ui_->RaiseThingLimit,
               ui_->ModSelected,     ui_->CogstringsUNI,    ui_->LevelTextsLabel,
               ui_->NWalkplayers,    ui_->PlayAllMod,       ui_->PlayOneLevel};
    for (std::size_t i = 0; i < kDetailsControlCount; ++i) {
        const QRect g = placed_[i]->geometry();
        designed_[i] = {static_cast<double>(g.x()), static_cast<double>(g.y()),
                        static_cast<double>(g.width()), static_cast<double>(g.height())};
    }

    connect(ui_->EpisodeLevelsList, &QListWidget::currentRowChanged, this,
            &DetailsWindow::EpisodeLevelsList_Click);
    connect(ui_->EpisodeLevelsList, &QListWidget::itemDoubleClicked, this,
            &DetailsWindow::EpisodeLevelsList_DoubleClick);
    // Both value changes and slider drags restack the level texts.
    connect(scroll_, &QScrollBar::valueChanged, this, &DetailsWindow::CogstringsUNI_VScroll);
    connect(scroll_, &QScrollBar::sliderMoved, this, &DetailsWindow::CogstringsUNI_VScroll);
    connect(ui_->PlayAllMod, &QPushButton::clicked, this, &DetailsWindow::PlayAllMod_Click);
    connect(ui_->PlayOneLevel, &QPushButton::clicked, this, &DetailsWindow::PlayOneLevel_Click);
}

DetailsWindow::~DetailsWindow() = default;

void DetailsWindow::Open(const DetailsTarget& target, const std::optional<std::string>& modSelected,
                         std::vector<int> modRows) {
    target_ = target;
    modRows_ = std::move(modRows);
    // The mod label is shown only when a mod is chosen; otherwise it keeps its state from the
    // form.
    if (modSelected) {
        ui_->ModSelected->setText(Shown(*modSelected));
        ui_->ModSelected->show();
    }
    ui_->GOBNameLabel->setText(QStringLiteral("File Name: ") + Shown(target.PackageFileName));
    // The first entry is a caption; ShowScan adds the clashing names after it.
    ui_->ModMaybe->addItem(QStringLiteral(" Possible Mod..."));
    ui_->ModMaybe->setCurrentIndex(0);
    ui_->ModMaybe->setToolTip(
        QStringLiteral("Could be a Mod based on the following resource clashes"));

    // The package is copied and scanned as a job; the window shows it when that is done.
    setEnabled(false);
    // The result is shared between the job and its completion callback, which reads it once the
    // job is done.
    auto opened = std::make_shared<OpenResult>();
    const bool started = runner_.Start(
        [this, target, opened](Host& host) { *opened = OpenEpisodeDetails(state_, host, target); },
        [this, opened] {
            setEnabled(true);
            if (!opened->Opened) {
                host_.ShowMessage(opened->Problem, "Gobshelf");
                close();
                return;
            }
            ShowScan();
        });
    // If the job cannot start, the window closes at once.
    if (!started) close();
}

void DetailsWindow::ShowScan() {
    ui_->GOBNameLabel->setText(Shown(state_.GOBNameCaption));
    ui_->EpisodeNameLabel->setText(Shown(state_.EpisodeNameCaption));
    ui_->ModMaybe->setVisible(state_.ResourceClash);
    for (const std::string& name : DistinctClashNames(state_.ClashNames))
        ui_->ModMaybe->addItem(Shown(name));
    ui_->LevelsInEpisode->setText(QStringLiteral("Levels in Episode: ") +
                                  QString::number(state_.EpisodeLevelTable.size()));
    // Signals are blocked so that filling the list does not run EpisodeLevelsList_Click, and row
    // -1 leaves no level chosen.
    ui_->EpisodeLevelsList->blockSignals(true);
    for (const LevelRow& row : state_.EpisodeLevelTable)
        ui_->EpisodeLevelsList->addItem(Shown(row.DisplayName));
    ui_->EpisodeLevelsList->setCurrentRow(-1);
    ui_->EpisodeLevelsList->blockSignals(false);
    LayOutDetailsWindow();
}

void DetailsWindow::LayOutDetailsWindow() {
    // The outer placement is saved first, and the rectangles are computed from its width and
    // height together with designed_.
    state_.DetailsPlacement = OuterPlacement(*this);
    const DetailsWindowRects rects = gobshelf::LayOutDetailsWindow(
        state_.DetailsPlacement.Width, state_.DetailsPlacement.Height, designed_);
    for (std::size_t i = 0; i < kDetailsControlCount; ++i) {
        const QRect target = Pixels(rects[i]);
        // Geometry is set only where it differs from the target.
        if (placed_[i]->geometry() != target) placed_[i]->setGeometry(target);
    }
    const QRect viewer = ui_->CogstringsUNI->contentsRect();
    // The bar is 16 pixels wide and sits against the viewer's right edge; raise keeps it above
    // caption labels created later.
    const QRect bar(viewer.right() - 15, viewer.top(), 16, viewer.height());
    if (scroll_->geometry() != bar) scroll_->setGeometry(bar);
    scroll_->raise();

    const std::optional<LevelRow> level = SelectedLevel();
    // With no level chosen, an empty level file name is passed.
    const PlayOneLevelState play =
        PlayOneLevelStateOf(walkplayers_, level ? level->LevelFile : std::string());
    const QString tip = Shown(play.ToolTip);
    if (ui_->PlayOneLevel->toolTip() != PlainToolTip(tip))
        ui_->PlayOneLevel->setToolTip(PlainToolTip(tip));
    if (ui_->PlayOneLevel->isEnabled() != play.Enabled) ui_->PlayOneLevel->setEnabled(play.Enabled);
}

std::optional<LevelRow> DetailsWindow::SelectedLevel() const {
    const int row = ui_->EpisodeLevelsList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= state_.EpisodeLevelTable.size())
        return std::nullopt;
    return state_.EpisodeLevelTable[static_cast<std::size_t>(row)];
}

// A click that leaves no level chosen changes nothing.
void DetailsWindow::EpisodeLevelsList_Click() {
    const std::optional<LevelRow> level = SelectedLevel();
    // Nothing happens without a chosen level and a target; otherwise the previous captions are
    // deleted first.
    if (!level || !target_) return;
    for (QLabel* label : cogString_)
        delete label;
    cogString_.clear();
    // The scroll bar is reset with its signals blocked, so the reset does not call
    // CogstringsUNI_VScroll.
    scroll_->blockSignals(true);
    scroll_->setMaximum(0);
    scroll_->setValue(0);
    scroll_->blockSignals(false);

    std::string problem;
    const std::optional<LevelInspection> inspected =
        InspectInstalledLevel(state_, *target_, *level, problem);
    if (!inspected) {
        walkplayers_ = 0; // the level shown before is no longer the one chosen
        LayOutDetailsWindow();
        host_.ShowMessage(problem, "Gobshelf");
        return;
    }
    const LevelInspection& seen = *inspected;

    // Captions start 8 pixels in and leave 24 pixels on the right for the bar, so in a viewer 300
    // wide they are 268 wide and end at 276.
    const int width = std::max(0, ui_->CogstringsUNI->width() - 32);
    int y = 0;
    for (const LevelText& t : seen.Texts) {
        auto* label = new QLabel(ui_->CogstringsUNI);
        label->setObjectName(QStringLiteral("CogString"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        const LevelTextStyle style = StyleOfLevelText(t.Heading);
        label->setFont(TextFont(style, t.Heading));
        SetTextColour(label, style.Colour);
        label->setText(Shown(t.Caption));
        // The text's own height, but never less than the wrapped caption needs, so that a
        // short caption in a large face is not cut off.
        const int height = std::max(t.Height, label->heightForWidth(width));
        label->setGeometry(8, y, width, height);
        label->show();
        y += height;
        cogString_.push_back(label);
    }
    // There is one scroll step per caption: five captions give values 0 to 4.
    scroll_->setMaximum(std::max<int>(0, static_cast<int>(cogString_.size()) - 1));
    scroll_->raise();

    // walkplayers_ later decides, through LayOutDetailsWindow, whether Play One Level is offered.
    walkplayers_ = seen.Counts.Walkplayers;
    ui_->NWalkplayers->setText(Shown(WalkplayersCaption(seen.Counts.Walkplayers)));
    SetTextColour(ui_->NWalkplayers, WalkplayersColour(seen.Counts.Walkplayers));
    ui_->RaiseThingLimit->setEnabled(seen.Offer.Enabled);
    ui_->RaiseThingLimit->setToolTip(PlainToolTip(Shown(seen.Offer.Tooltip)));
    LayOutDetailsWindow();
}

void DetailsWindow::EpisodeLevelsList_DoubleClick() {
    const std::optional<LevelRow> level = SelectedLevel();
    if (!level) return;
    // A double click plays only when the Play One Level button would be enabled for that level.
    if (PlayOneLevelStateOf(walkplayers_, level->LevelFile).Enabled) PlayOneLevel_Click();
}

void DetailsWindow::CogstringsUNI_VScroll() {
    std::vector<std::int32_t> heights, tops;
    for (const QLabel* label : cogString_) {
        heights.push_back(label->height());
        tops.push_back(label->y());
    }
    // StackLevelTexts receives each caption's height and current top along with the scroll value,
    // and returns a position and a visibility for each caption, in the same order.
    const std::vector<StackedLabel> stacked = StackLevelTexts(heights, tops, scroll_->value());
    for (std::size_t k = 0; k < stacked.size(); ++k) {
        QLabel* label = cogString_[k];
        if (label->y() != stacked[k].Top) label->move(label->x(), stacked[k].Top);
        label->setVisible(stacked[k].Visible);
    }
}

void DetailsWindow::AfterPlay() {
    setEnabled(true);
    show();
    raise();
    activateWindow();
    LayOutDetailsWindow();
}

// The game runs as a job: this window waits, disabled, and comes back when it has ended.
void DetailsWindow::PlayAllMod_Click() {
    // A second start is refused while a job runs. The target and the mod rows are captured by
    // value for the job.
    if (!target_ || runner_.Running()) return;
    setEnabled(false);
    const std::vector<int> mods = modRows_;
    runner_.Start([this, target = *target_,
                   mods](Host& host) { (void)PlayAllMod(state_, host, target, mods); },
                  [this] { AfterPlay(); });
}

void DetailsWindow::PlayOneLevel_Click() {
    const std::optional<LevelRow> level = SelectedLevel();
    if (!level || !target_ || runner_.Running()) return;
    // The whole choice, checkbox state included, is read before the job starts.
    OneLevelChoice choice;
    choice.Row = *level;
    choice.EpisodeName = state_.EpisodeName;
    choice.BoxEnabled = ui_->RaiseThingLimit->isEnabled();
    choice.BoxTicked = ui_->RaiseThingLimit->isChecked();
    choice.ModRows = modRows_;
    setEnabled(false);
    runner_.Start(
        [this, target = *target_, choice](Host& host) {
            (void)PlayOneLevel(state_, host, target, choice, [this](const std::string& text) {
                // The prompt is shown through OnWindowThread, and its answer goes back to
                // PlayOneLevel.
                bool retry = false;
                runner_.OnWindowThread([&] { retry = AskRetry(text); });
                return retry;
            });
        },
        [this] { AfterPlay(); });
}

bool DetailsWindow::AskRetry(const std::string& text) {
    // When ask_ is set, it answers instead of the dialog.
    if (ask_) return ask_(text);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Gobshelf"), Shown(text),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText); // it names folders, which may hold any character
    QPushButton* retry = box.addButton(QStringLiteral("Try again"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Leave the folder"), QMessageBox::RejectRole);
    box.exec();
    // Only "Try again" returns true; the other button, or closing the box, returns false.
    return box.clickedButton() == retry;
}

bool DetailsWindow::DetailsWindow_Close() {
    // While a game started from here runs, the window stays: it owns the mod folder.
    if (runner_.Running()) return false;
    // closed_ makes a repeated close skip the cleanup and simply agree.
    if (closed_) return true;
    closed_ = true;
    (void)RemoveFolderPatiently(ModFolderPath(state_), host_,
                                [this](const std::string& text) { return AskRetry(text); });
    ui_->ModMaybe->clear();
    // Clearing the list with signals blocked keeps EpisodeLevelsList_Click from running for the
    // rows being removed.
    ui_->EpisodeLevelsList->blockSignals(true);
    ui_->EpisodeLevelsList->clear();
    ui_->EpisodeLevelsList->blockSignals(false);
    mainWindow_.show();
    mainWindow_.setEnabled(true);
    mainWindow_.activateWindow();
    mainWindow_.setFocus();
    return true;
}

void DetailsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutDetailsWindow();
}

void DetailsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A move only records the new placement; the layout depends on the size alone.
    state_.DetailsPlacement = OuterPlacement(*this);
}

void DetailsWindow::closeEvent(QCloseEvent* event) {
    // An ignored close leaves the window open while a game runs.
    if (DetailsWindow_Close())
        event->accept();
    else
        event->ignore();
}

} // namespace gobshelf::ui
