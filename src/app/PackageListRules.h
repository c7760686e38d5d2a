// What PackageList's nodes do besides being chosen: which install on a double-click and which
// the filter field leaves shown.
#pragma once

#include "app/MainWindowState.h"
#include "core/AppState.h"

#include <string_view>

namespace gobshelf {

// Only a single or multiplayer package installs on a double-click (as ExtractLevel does); a
// root, a category or a mod does what the tree does with one.
bool InstallsOnDoubleClick(const TreeNodeId& node);

// Roots and categories always show; a package shows while its episode or archive name holds
// the filter text (PackageMatchesFilter), and so does a row the catalogue no longer has.
bool ShownByFilter(const CatalogueState& catalogue, const TreeNodeId& node,
                   std::string_view filterText);

} // namespace gobshelf
