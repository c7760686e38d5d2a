// What the trees' context menus work on: the stored package a PackageList node stands for, and
// the folder "Show in folder" opens for a node of either tree.
#pragma once

#include "app/MainWindowState.h"
#include "core/AppState.h"

#include <optional>
#include <string>

namespace gobshelf {

// The stored package of a PackageList item node; nothing for a root, a category, or a row the
// catalogue no longer has (keys live only until the next rebuild).
const PackageEntry* PackageOfNode(const CatalogueState& catalogue, const TreeNodeId& node);

// Where a PackageList node's files lie: a package's archive's folder, a category's or a root's
// game folder below the levels folder (the Mods folder for the mod categories). Nothing when
// that folder does not exist.
std::optional<std::string> StoredPackageFolder(const AppState& state, const TreeNodeId& node);

// The game's Episode folder, for an installed episode or a root of EpisodeList; nothing when
// the game or its Episode folder is missing.
std::optional<std::string> InstalledEpisodeFolder(const AppState& state, const TreeNodeId& node);

} // namespace gobshelf
