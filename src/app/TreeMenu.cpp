#include "app/TreeMenu.h"

#include "catalogue/LevelsFolder.h"
#include "core/CatalogueRows.h"
#include "launch/InstallEpisode.h"
#include "launch/PackageTree.h"
#include "platform/Platform.h"

namespace gobshelf {

namespace {

std::optional<GameKind> GameOfRoot(std::string_view key) {
    for (GameKind game : kAllGames)
        if (key == GameTreeKey(game)) return game;
    return std::nullopt;
}

std::optional<std::string> IfFolder(std::string folder) {
    if (!platform::FolderExists(folder)) return std::nullopt;
    return folder;
}

} // namespace

const PackageEntry* PackageOfNode(const CatalogueState& catalogue, const SelectedNode& node) {
    if (!node.ParentKey || GameOfRoot(*node.ParentKey)) return nullptr; // a root or a category
    const std::optional<DecodedKey> item = DecodeItemKey(node.Key);
    return item ? CatalogueRow(catalogue, item->Game, item->Row) : nullptr;
}

std::optional<std::string> StoredPackageFolder(const AppState& state, const SelectedNode& node) {
    if (state.LevelsFolder.empty()) return std::nullopt;
    if (!node.ParentKey) {
        const std::optional<GameKind> game = GameOfRoot(node.Key);
        if (!game) return std::nullopt;
        return IfFolder(GameArchiveFolder(state.LevelsFolder, *game));
    }
    if (const std::optional<GameKind> game = GameOfRoot(*node.ParentKey)) {
        std::string folder = GameArchiveFolder(state.LevelsFolder, *game);
        if (node.Key == CategoryKey(*game, LevelKind::Mod))
            folder = platform::JoinPath(folder, kModsFolderName);
        return IfFolder(folder);
    }
    const PackageEntry* row = PackageOfNode(state, node);
    const std::optional<DecodedKey> item = DecodeItemKey(node.Key);
    if (!row || !item || !IsSafeArchiveName(row->ArchiveName)) return std::nullopt;
    return IfFolder(
        platform::FolderOf(ArchivePath(state.LevelsFolder, item->Game, row->ArchiveName)));
}

std::optional<std::string> InstalledEpisodeFolder(const AppState& state, const SelectedNode& node) {
    std::optional<GameKind> game = GameOfRoot(node.ParentKey ? *node.ParentKey : node.Key);
    if (!game) return std::nullopt;
    return EpisodeFolderOf(state, *game);
}

} // namespace gobshelf
