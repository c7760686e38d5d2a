/*
 * Maps tree nodes to what their context menus act on: a catalogue row for a stored package, and a
 * folder for "Show in folder". Every folder answer passes through IfFolder, so a path is returned
 * only when the folder exists on disk.
 */
#include "app/TreeMenu.h"

#include "catalogue/LevelsFolder.h"
#include "core/CatalogueRows.h"
#include "launch/InstallEpisode.h"
#include "launch/PackageTree.h"
#include "platform/Platform.h"

namespace gobshelf {

namespace {

std::optional<std::string> IfFolder(std::string folder) {
    if (!platform::FolderExists(folder)) return std::nullopt;
    return folder;
}

} // namespace

const PackageEntry* PackageOfNode(const CatalogueState& catalogue, const TreeNodeId& node) {
    return node.IsStoredPackage() ? CatalogueRow(catalogue, node.Game, node.Row) : nullptr;
}

std::optional<std::string> StoredPackageFolder(const AppState& state, const TreeNodeId& node) {
    if (state.LevelsFolder.empty()) return std::nullopt;
    const std::string gameFolder = GameArchiveFolder(state.LevelsFolder, node.Game);
    // Roots and categories return inside the switch; only an item falls through to the row lookup.
    switch (node.Of) {
    case TreeNodeId::Kind::Root:
        return IfFolder(gameFolder);
    case TreeNodeId::Kind::Category:
        return IfFolder(node.Category == LevelKind::Mod
                            ? platform::JoinPath(gameFolder, kModsFolderName)
                            : gameFolder);
    case TreeNodeId::Kind::Item:
        break;
    }
    const PackageEntry* row = PackageOfNode(state, node);
    // A row the catalogue no longer has, or an archive name that fails IsSafeArchiveName, gives
    // nothing instead of a path built from it.
    if (!row || !IsSafeArchiveName(row->ArchiveName)) return std::nullopt;
    return IfFolder(
        platform::FolderOf(ArchivePath(state.LevelsFolder, node.Game, row->ArchiveName)));
}

std::optional<std::string> InstalledEpisodeFolder(const AppState& state, const TreeNodeId& node) {
    // Categories and stored packages have no episode folder; every other node, an installed
    // episode or a root, gets the game's.
    if (node.Of == TreeNodeId::Kind::Category || node.IsStoredPackage()) return std::nullopt;
    return EpisodeFolderOf(state, node.Game);
}

} // namespace gobshelf
