/*
 * Two predicates over PackageList's tree nodes: one decides whether a double-click installs, the
 * other decides whether the filter leaves a node shown, by looking its row up in the catalogue.
 */
#include "app/PackageListRules.h"

#include "app/TreeMenu.h"

namespace gobshelf {

bool InstallsOnDoubleClick(const TreeNodeId& node) {
    return node.IsStoredPackage() &&
           (node.Category == LevelKind::SinglePlayer || node.Category == LevelKind::MultiPlayer);
}

bool ShownByFilter(const CatalogueState& catalogue, const TreeNodeId& node,
                   std::string_view filterText) {
    const PackageEntry* entry = PackageOfNode(catalogue, node);
    // A null entry covers roots, categories and rows gone since the last rebuild, so all of these
    // stay shown.
    return !entry || PackageMatchesFilter(*entry, filterText);
}

} // namespace gobshelf
