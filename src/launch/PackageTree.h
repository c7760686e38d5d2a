// The contents of the main window's two trees as plain data: PackageList (the stored packages
// by game and kind) and EpisodeList (the packages installed in each game), and the key scheme
// every handler uses to find its target again.
//
// Item keys are a game letter and a row number ("J0", "M12"), so a key stays valid only until
// the lists behind the trees are rebuilt.
#pragma once

#include "core/AppState.h"
#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// One node, in the order nodes are added to its tree. ParentKey is empty for a root.
struct TreeNode {
    std::string Key;
    std::string Text; // 8-bit, as the catalogue or the installed-episode list holds it
    std::string ParentKey;
    bool operator==(const TreeNode&) const = default;
};

struct PackageTrees {
    std::vector<TreeNode> PackageList;
    std::vector<TreeNode> EpisodeList;
};

// Roots "JK" and "MOTS", then the six categories, then the catalogue rows of Jedi Knight and of
// Mysteries of the Sith under the category of their kind (rows of no kind are left out). The
// episode tree has the two roots and the installed episodes of each game under its root.
PackageTrees BuildPackageTrees(const CatalogueState& catalogue);

// The category key of a game and kind: "JKSP", "JKMP", "JKMOD", "MOTSSP", ...; empty for
// LevelKind::None.
std::string CategoryKey(GameKind game, LevelKind kind);

// An item key: the game's letter followed by the row in decimal ("J11").
std::string ItemKey(GameKind game, std::size_t row);

// The row number of a key: the whole number read from its second character on, as far as
// there are digits; 0 when there are none. Huge numbers stop growing at INT32_MAX.
int RowOfKey(std::string_view key);

struct DecodedKey {
    GameKind Game;
    int Row;
    bool operator==(const DecodedKey&) const = default;
};
// The game and row of an item key; nothing for a key that does not start with 'J' or 'M'.
// Root and category keys start with the same letters, so callers tell them apart first (they
// have no parent or are one of the fixed keys).
std::optional<DecodedKey> DecodeItemKey(std::string_view key);

// True for the two roots and the six categories.
bool IsRootOrCategoryKey(std::string_view key);

// What a node of either tree stands for: a game's root, one of a game's categories
// (PackageList), or a row of a game's catalogue (a stored package, under its category) or of
// its installed-episode list (an installed episode, under the root). Key() and ParentKey()
// render it in the key scheme above, which the trees carry; NodeOfKeys reads it back.
struct TreeNodeId {
    enum class Kind { Root, Category, Item };
    Kind Of = Kind::Root;
    GameKind Game = GameKind::JK;
    // A category's kind, or that of the category a stored package is under; None for a root
    // and an installed episode.
    LevelKind Category = LevelKind::None;
    int Row = 0; // an item's row

    static TreeNodeId Root(GameKind game) { return {Kind::Root, game, LevelKind::None, 0}; }
    static TreeNodeId CategoryNode(GameKind game, LevelKind kind) {
        return {Kind::Category, game, kind, 0};
    }
    static TreeNodeId Stored(GameKind game, LevelKind kind, int row) {
        return {Kind::Item, game, kind, row};
    }
    static TreeNodeId Installed(GameKind game, int row) {
        return {Kind::Item, game, LevelKind::None, row};
    }

    bool IsStoredPackage() const { return Of == Kind::Item && Category != LevelKind::None; }
    bool IsInstalledEpisode() const { return Of == Kind::Item && Category == LevelKind::None; }
    std::string Key() const;
    std::optional<std::string> ParentKey() const; // none for a root
    bool operator==(const TreeNodeId&) const = default;
};
// The node a key and its parent's key name; nothing for keys of no node of the two trees.
std::optional<TreeNodeId> NodeOfKeys(std::string_view key,
                                     const std::optional<std::string>& parentKey);

// Whether a stored package shows while the package filter holds filterText: its episode name
// or its archive name contains the text, letters in any case. An empty filter shows
// everything. The filter is UTF-8; the names are compared in the form they are shown in.
bool PackageMatchesFilter(const PackageEntry& entry, std::string_view filterText);

} // namespace gobshelf
