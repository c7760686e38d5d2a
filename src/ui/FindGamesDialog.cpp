/*
 * Builds the "Find games" tree and reads the player's ticks back from it. Each game gets a heading
 * row that cannot be ticked, and each found install becomes a checkable row under its game's
 * heading. The constructor fills items_ in the same order as installs_, so Chosen can pair them by
 * index. ItemChanged keeps one tick per game by unticking the row's siblings. It is guarded by
 * updating_ because its own setCheckState calls raise itemChanged again.
 */
#include "ui/FindGamesDialog.h"

#include "launch/GameLaunch.h"
#include "ui/CorePath.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gobshelf::ui {

namespace {

// Gives the text of the "Found in" column for each install source; a value the switch does not
// name gets an empty string.
QString SourceName(InstallSource source) {
    switch (source) {
    case InstallSource::Steam:
        return QStringLiteral("Steam");
    case InstallSource::Gog:
        return QStringLiteral("GOG");
    case InstallSource::Heroic:
        return QStringLiteral("Heroic");
    case InstallSource::Lutris:
        return QStringLiteral("Lutris");
    case InstallSource::Wine:
        return QStringLiteral("Wine prefix");
    case InstallSource::Folder:
        return QStringLiteral("Folder");
    case InstallSource::OpenJkdf2:
        return QStringLiteral("OpenJKDF2");
    }
    return {};
}

} // namespace

FindGamesDialog::FindGamesDialog(std::vector<GameInstall> installs,
                                 const std::array<std::string, 2>& current, QWidget* parent)
    : QDialog(parent), installs_(std::move(installs)) {
    setWindowTitle(QStringLiteral("Find games"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Tick the install each game should use. The first "
                                            "one of each game is the one Gobshelf would take."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    list_ = new QTreeWidget(this);
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Found in"), QStringLiteral("Engine"),
                            QStringLiteral("Program"), QStringLiteral("Wine prefix")});
    list_->setRootIsDecorated(false);
    list_->setAccessibleName(QStringLiteral("Installs found"));
    // Headings by GameIndex, so each install below can find its game's row without searching.
    std::array<QTreeWidgetItem*, 2> games{};
    for (GameKind game : kAllGames) {
        auto* item = new QTreeWidgetItem(
            list_,
            {QString::fromUtf8(GameTitle(game).data(), static_cast<int>(GameTitle(game).size()))});
        item->setFirstColumnSpanned(true);
        // Headings are only enabled, not checkable or selectable; having no parent, they are also
        // skipped by ItemChanged.
        item->setFlags(Qt::ItemIsEnabled);
        games[GameIndex(game)] = item;
    }
    for (const GameInstall& install : installs_) {
        auto* item = new QTreeWidgetItem(
            games[GameIndex(install.Game)],
            {SourceName(install.Source),
             install.Engine == GameEngine::OpenJkdf2 ? QStringLiteral("OpenJKDF2")
                                                     : QStringLiteral("original"),
             FromCorePath(install.Executable), FromCorePath(install.WinePrefix)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setToolTip(2, PlainToolTip(FromCorePath(install.Executable)));
        item->setToolTip(3, PlainToolTip(FromCorePath(install.WinePrefix)));
        // The starting tick comes from comparing the program with the game's current path.
        // itemChanged is only connected further down, so these first ticks do not untick anything.
        const bool ticked = install.Executable == current[GameIndex(install.Game)];
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        items_.push_back(item);
    }
    // A game with no install found is hidden rather than shown as an empty heading.
    for (QTreeWidgetItem* game : games)
        if (game->childCount() == 0) game->setHidden(true);
    list_->expandAll();
    // Long paths are shortened in their middle, where they differ least; the tooltip has them
    // whole.
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->header()->setStretchLastSection(false);
    // Source, engine and prefix fit their contents, and the program column takes the rest of the
    // width.
    for (int column : {0, 1, 3})
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(list_, &QTreeWidget::itemChanged, this, &FindGamesDialog::ItemChanged);
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Use ticked"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 320);
}

// Ticking one install of a game unticks the game's others.
void FindGamesDialog::ItemChanged(QTreeWidgetItem* item) {
    // Only a row that has just become ticked matters: unticking, heading rows (no parent) and the
    // changes this method makes itself are ignored.
    if (updating_ || item->checkState(0) != Qt::Checked || !item->parent()) return;
    updating_ = true;
    QTreeWidgetItem* game = item->parent();
    // With three installs of one game, ticking the second unticks the first and the third, leaving
    // one tick under that heading.
    for (int k = 0; k < game->childCount(); ++k)
        if (game->child(k) != item) game->child(k)->setCheckState(0, Qt::Unchecked);
    updating_ = false;
}

std::optional<GameInstall> FindGamesDialog::Chosen(GameKind game) const {
    // items_[k] is the row of installs_[k]; the first ticked install of the game in list order is
    // the answer.
    for (std::size_t k = 0; k < items_.size(); ++k)
        if (installs_[k].Game == game && items_[k]->checkState(0) == Qt::Checked)
            return installs_[k];
    return std::nullopt;
}

} // namespace gobshelf::ui
