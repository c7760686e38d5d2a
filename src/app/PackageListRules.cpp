#include "app/PackageListRules.h"

#include "app/TreeMenu.h"
#include "launch/PackageTree.h"

namespace gobshelf {

bool InstallsOnDoubleClick(const SelectedNode& node) {
    if (!node.ParentKey) return false;
    for (GameKind game : kAllGames)
        if (*node.ParentKey == CategoryKey(game, LevelKind::SinglePlayer) ||
            *node.ParentKey == CategoryKey(game, LevelKind::MultiPlayer))
            return true;
    return false;
}

bool ShownByFilter(const CatalogueState& catalogue, const SelectedNode& node,
                   std::string_view filterText) {
    const PackageEntry* entry = PackageOfNode(catalogue, node);
    return !entry || PackageMatchesFilter(*entry, filterText);
}

} // namespace gobshelf
