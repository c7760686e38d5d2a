// "Mods together": the stored mods of a game, ticked to play together and dragged into the
// order the player wants (the first wins where two bring a file of one name), what each of them
// overrides, and the named sets kept in the levels folder. Not modal: the main window launches
// with the set while it is open.
#pragma once

#include "core/AppState.h"
#include "launch/ModSet.h"

#include <QDialog>

#include <array>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QTreeWidget;

namespace gobshelf::ui {

class JobRunner;

class ModSetDialog : public QDialog {
    Q_OBJECT
public:
    ModSetDialog(AppState& state, JobRunner& runner, QWidget* parent);

    // The game's set, in order (archive names as the catalogue has them); empty when none.
    const std::vector<std::string>& Chosen(GameKind game) const { return chosen_[GameIndex(game)]; }
    // How many files of the game's set more than one of its mods brings.
    std::size_t Overrides(GameKind game) const { return overrides_[GameIndex(game)]; }
    // Shows the game's mods; the set keeps the mods still stored.
    void ShowGame(GameKind game);
    // The catalogue changed: the list is filled again, the sets keep their mods still stored.
    void CatalogueChanged() { ShowGame(game_); }
    // The set given, for the game shown (named sets, tests).
    void Choose(GameKind game, const std::vector<std::string>& archives);

signals:
    void setChanged();

private:
    void Fill();
    void ReadList();
    void UpdateOverlaps();
    void ShowOverlaps();
    void FillNamedSets();
    void UseNamedSet();
    void SaveNamedSet();
    void DeleteNamedSet();

    AppState& state_;
    JobRunner& runner_;
    GameKind game_ = GameKind::JK;
    std::array<std::vector<std::string>, 2> chosen_;
    std::array<std::size_t, 2> overrides_{0, 0};
    // What each mod brings, read once per archive (key: game and archive name).
    std::map<std::string, ResourceSource> resources_;
    bool filling_ = false;

    QComboBox* gameBox_ = nullptr;
    QListWidget* list_ = nullptr;
    QTreeWidget* overlaps_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* sets_ = nullptr;
};

} // namespace gobshelf::ui
