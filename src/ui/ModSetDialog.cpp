/*
 * Builds a non-modal dialog where the player ticks a game's stored mods, drags them into order,
 * sees which file names more than one ticked mod brings, and keeps or recalls named sets in the
 * levels folder. Each game's set lives in chosen_. Fill rebuilds the list from the catalogue and
 * that set, ReadList rereads ticks and order after the player's edits, and both end in
 * UpdateOverlaps. UpdateOverlaps reads the resources of uncached mods as a job on the shared
 * JobRunner and caches them in resources_; ShowOverlaps then lists the overlaps, stores their
 * count in overrides_ and emits setChanged. The filling_ flag stops the list and combo changes the
 * code makes itself from being read back as the player's edits.
 */
#include "ui/ModSetDialog.h"

#include "app/ModSetRules.h"
#include "catalogue/Episode.h"
#include "launch/ModSetsFile.h"
#include "text/Text.h"
#include "ui/CorePath.h"
#include "ui/JobRunner.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace gobshelf::ui {

namespace {

// Each list item keeps its archive name under this role, so ReadList builds the set from archive
// names rather than from the episode names shown.
constexpr int kArchiveRole = Qt::UserRole;

QString Shown(const std::string& s) {
    return QString::fromStdString(text::ToDisplayUtf8(s));
}

// The resources_ key is the game's label, a newline, then ResourceKey of the trimmed archive name,
// so one archive name is cached separately per game and names differing only in surrounding blanks
// share one entry.
std::string Key(GameKind game, const std::string& archive) {
    return std::string(GameLabel(game)) + "\n" + ResourceKey(text::TrimBlanks(archive));
}

// Plain text shows mod and archive names literally even when they hold markup characters; word
// wrap keeps long instructions within the dialog's width.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ModSetDialog::ModSetDialog(AppState& state, JobRunner& runner, QWidget* parent)
    : QDialog(parent), state_(state), runner_(runner) {
    setWindowTitle(QStringLiteral("Mods together"));
    setObjectName(QStringLiteral("ModSetDialog"));
    auto* layout = new QVBoxLayout(this);

    gameBox_ = new QComboBox(this);
    gameBox_->setObjectName(QStringLiteral("ModSetGame"));
    gameBox_->addItems({QStringLiteral("Jedi Knight"), QStringLiteral("Mysteries of the Sith")});
    // Index 1 is the second item added, Mysteries of the Sith; any other index means Jedi Knight.
    // The filling_ test keeps ShowGame's own setCurrentIndex from calling ShowGame again.
    connect(gameBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_) ShowGame(index == 1 ? GameKind::MotS : GameKind::JK);
    });
    layout->addWidget(gameBox_);

    layout->addWidget(PlainLabel(QStringLiteral("Tick the mods to play together and drag them into "
                                                "order: where two bring a file of one name, the "
                                                "game takes the higher one's."),
                                 this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ModSetList"));
    // A drag within the list moves the row, and the model's rowsMoved signal then rereads the new
    // order.
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    // A tick and a drag both end in ReadList, which takes the list from top to bottom as the set's
    // order.
    connect(list_, &QListWidget::itemChanged, this, [this] { ReadList(); });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] { ReadList(); });
    layout->addWidget(list_, 2);

    count_ = PlainLabel(QString(), this);
    count_->setObjectName(QStringLiteral("ModSetCount"));
    layout->addWidget(count_);
    overlaps_ = new QTreeWidget(this);
    overlaps_->setObjectName(QStringLiteral("ModSetOverlaps"));
    overlaps_->setColumnCount(3);
    overlaps_->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("The game uses"), QStringLiteral("Also in")});
    overlaps_->setRootIsDecorated(false);
    overlaps_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(overlaps_, 3);

    auto* setsRow = new QHBoxLayout;
    setsRow->addWidget(PlainLabel(QStringLiteral("Kept sets:"), this));
    sets_ = new QComboBox(this);
    sets_->setObjectName(QStringLiteral("ModSetNames"));
    setsRow->addWidget(sets_, 1);
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    auto* save = new QPushButton(QStringLiteral("Keep as..."), this);
    auto* remove = new QPushButton(QStringLiteral("Forget"), this);
    use->setObjectName(QStringLiteral("ModSetUse"));
    save->setObjectName(QStringLiteral("ModSetSave"));
    remove->setObjectName(QStringLiteral("ModSetForget"));
    connect(use, &QPushButton::clicked, this, &ModSetDialog::UseNamedSet);
    connect(save, &QPushButton::clicked, this, &ModSetDialog::SaveNamedSet);
    connect(remove, &QPushButton::clicked, this, &ModSetDialog::DeleteNamedSet);
    setsRow->addWidget(use);
    setsRow->addWidget(save);
    setsRow->addWidget(remove);
    layout->addLayout(setsRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(620, 560);
}

// game_ is set first because Fill and FillNamedSets both work on game_.
void ModSetDialog::ShowGame(GameKind game) {
    game_ = game;
    filling_ = true;
    gameBox_->setCurrentIndex(game == GameKind::MotS ? 1 : 0);
    filling_ = false;
    Fill();
    FillNamedSets();
}

// The set is stored even for the game not shown; it is filtered to stored mods only when Fill next
// runs for that game.
void ModSetDialog::Choose(GameKind game, const std::vector<std::string>& archives) {
    chosen_[GameIndex(game)] = archives;
    if (game == game_) Fill();
}

// The set's mods that are still stored first, ticked and in order; then the others.
void ModSetDialog::Fill() {
    // Clearing and adding items emit itemChanged; filling_ keeps ReadList from reading the
    // half-built list.
    filling_ = true;
    list_->clear();
    const auto& rows = state_.Catalogue[GameIndex(game_)];
    std::vector<std::string>& chosen = chosen_[GameIndex(game_)];
    // RowsOfModSet maps the set to catalogue rows; chosen is then rebuilt from those rows in the
    // order stored.Rows gives. Example: set {A, B, C} where B is no longer stored, rows for A and
    // C come back, and chosen becomes {A, C}, spelt as the catalogue spells them.
    const ModSetRows stored = RowsOfModSet(state_, game_, chosen);
    chosen.clear();
    const auto add = [this](const PackageEntry& entry, bool ticked) {
        auto* item = new QListWidgetItem(Shown(entry.EpisodeName), list_);
        item->setData(kArchiveRole, QString::fromStdString(entry.ArchiveName));
        item->setToolTip(PlainToolTip(Shown(entry.ArchiveName)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    for (int row : stored.Rows) {
        add(rows[static_cast<std::size_t>(row)], true);
        chosen.push_back(rows[static_cast<std::size_t>(row)].ArchiveName);
    }
    // Every other catalogue row of the mod kind is added unticked after the set's rows.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (KindOfLevelType(rows[r].LevelType) == LevelKind::Mod &&
            std::find(stored.Rows.begin(), stored.Rows.end(), static_cast<int>(r)) ==
                stored.Rows.end())
            add(rows[r], false);
    filling_ = false;
    // Called once, after the flag is cleared, rather than once per added item.
    UpdateOverlaps();
}

void ModSetDialog::ReadList() {
    if (filling_) return;
    std::vector<std::string>& chosen = chosen_[GameIndex(game_)];
    chosen.clear();
    // The ticked items' top-to-bottom order becomes the set's order.
    for (int k = 0; k < list_->count(); ++k)
        if (list_->item(k)->checkState() == Qt::Checked)
            chosen.push_back(list_->item(k)->data(kArchiveRole).toString().toStdString());
    UpdateOverlaps();
}

// Reads what the chosen mods bring (each once) as a job, then shows their overlaps.
void ModSetDialog::UpdateOverlaps() {
    // The game is captured by value so the job's results are filed under the game they were read
    // for, even if the player switches games meanwhile.
    const GameKind game = game_;
    std::vector<PackageEntry> unread;
    for (const std::string& archive : chosen_[GameIndex(game)])
        if (!resources_.contains(Key(game, archive))) unread.push_back({archive, archive, 128});
    // With nothing to read, or with another job running, the overlaps are shown from the cache
    // alone; a mod not yet read counts as bringing nothing until a later UpdateOverlaps reads it.
    if (unread.empty() || runner_.Running()) {
        ShowOverlaps();
        return;
    }
    // Shared by the work and the done function, so what the worker reads reaches the done function
    // that caches it.
    auto read = std::make_shared<std::vector<ResourceSource>>();
    runner_.Start(
        [this, game, unread, read](Host&) {
            for (const PackageEntry& entry : unread) {
                std::string problem;
                auto source = StoredModResources(state_, game, entry, problem);
                // A mod that cannot be read still gets an empty source under its archive name, so
                // it is cached and not read again on every change; the problem text is dropped.
                read->push_back(source ? std::move(*source)
                                       : ResourceSource{entry.ArchiveName, {}});
            }
        },
        [this, game, read] {
            for (ResourceSource& source : *read)
                resources_[Key(game, source.Label)] = std::move(source);
            // Mods ticked while these were read are read now.
            UpdateOverlaps();
        });
}

// Builds one source per chosen archive in set order, with the names shown in the summary, and
// lists what FindOverlaps finds.
void ModSetDialog::ShowOverlaps() {
    std::vector<ResourceSource> sources;
    std::vector<std::string> names;
    for (const std::string& archive : chosen_[GameIndex(game_)]) {
        const auto it = resources_.find(Key(game_, archive));
        // An archive not yet cached counts as bringing no files.
        sources.push_back(it != resources_.end() ? it->second : ResourceSource{archive, {}});
        // The summary names each mod by the episode name of its first catalogue row, falling back
        // to the archive name.
        const ModSetRows rows = RowsOfModSet(state_, game_, {archive});
        names.push_back(rows.Rows.empty()
                            ? archive
                            : state_.Catalogue[GameIndex(game_)][rows.Rows.front()].EpisodeName);
    }
    const std::vector<ResourceOverlap> overlaps = FindOverlaps(sources);
    // Overrides reads this count for the game.
    overrides_[GameIndex(game_)] = overlaps.size();
    overlaps_->clear();
    for (const ResourceOverlap& o : overlaps) {
        std::string others;
        for (const std::string& other : o.Others)
            others += (others.empty() ? "" : ", ") + other;
        new QTreeWidgetItem(overlaps_, {Shown(o.Name), Shown(o.Winner), Shown(others)});
    }
    count_->setText(names.empty() ? QStringLiteral("No mods chosen: the launch buttons start the "
                                                   "game with the mod chosen in the list, if any.")
                                  : Shown(ModSetSummary(names, overlaps.size())));
    emit setChanged();
}

// Only the sets of the game shown are listed; each item's data keeps the raw name, its text the
// display form.
void ModSetDialog::FillNamedSets() {
    sets_->clear();
    for (const ModSet& set : ReadModSets(state_.LevelsFolder))
        if (set.Game == game_) sets_->addItem(Shown(set.Name), QString::fromStdString(set.Name));
}

void ModSetDialog::UseNamedSet() {
    const std::string name = sets_->currentData().toString().toStdString();
    const auto set = FindModSet(ReadModSets(state_.LevelsFolder), game_, name);
    if (!set) return;
    const ModSetRows rows = RowsOfModSet(state_, game_, set->Archives);
    // Missing mods are named and the player is asked; on Yes the whole archive list is passed on,
    // and Fill then drops the missing ones.
    if (!rows.Missing.empty()) {
        std::string missing;
        for (const std::string& m : rows.Missing)
            missing += (missing.empty() ? "" : ", ") + m;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Mods together"),
                        Shown("These mods of the set \"" + name + "\" are no longer stored: " +
                              missing + ". Use the set without them?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        if (box.exec() != QMessageBox::Yes) return;
    }
    Choose(game_, set->Archives);
}

void ModSetDialog::SaveNamedSet() {
    // An empty set is never kept.
    if (chosen_[GameIndex(game_)].empty()) return;
    bool ok = false;
    // The selected set's name is offered as the default.
    const QString name = QInputDialog::getText(this, QStringLiteral("Keep the set"),
                                               QStringLiteral("Name of the set:"),
                                               QLineEdit::Normal, sets_->currentText(), &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) return;
    std::string error;
    if (!SaveModSet(state_.LevelsFolder, {game_, name.toStdString(), chosen_[GameIndex(game_)]},
                    error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Mods together"),
                        Shown("The set was not kept: " + error + "."), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    FillNamedSets();
    // Reselects the kept set by its trimmed name; findData gives -1 when no item matches, which
    // leaves none selected.
    sets_->setCurrentIndex(sets_->findData(name));
}

// Forgets the selected set; on failure the error is dropped and the list stays as it was.
void ModSetDialog::DeleteNamedSet() {
    std::string error;
    if (DeleteModSet(state_.LevelsFolder, game_, sets_->currentData().toString().toStdString(),
                     error))
        FillNamedSets();
}

} // namespace gobshelf::ui
