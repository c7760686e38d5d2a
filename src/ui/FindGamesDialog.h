// "Find games": every install of the two games the search found, by game, with where it was
// found, its engine, its program and its Wine prefix; the player ticks at most one per game.
#pragma once

#include "installs/InstallSearch.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace gobshelf::ui {

class FindGamesDialog : public QDialog {
public:
    // current: the two games' paths as they are; an install with that program starts ticked.
    FindGamesDialog(std::vector<GameInstall> installs, const std::array<std::string, 2>& current,
                    QWidget* parent);

    // The install ticked for the game; nothing when none is.
    std::optional<GameInstall> Chosen(GameKind game) const;

private:
    void ItemChanged(QTreeWidgetItem* item);

    std::vector<GameInstall> installs_;
    QTreeWidget* list_ = nullptr;
    std::vector<QTreeWidgetItem*> items_; // one per install, in the same order
    bool updating_ = false;
};

} // namespace gobshelf::ui
