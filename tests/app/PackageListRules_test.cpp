// PackageList's rules: which nodes install on a double-click and which the filter hides.
#include "app/PackageListRules.h"

#include "support/TreeNodes.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::Node;

TEST(PackageListRules, OnlyPackagesOfThePlayableCategoriesInstallOnADoubleClick) {
    const struct {
        TreeNodeId node;
        bool installs;
    } cases[] = {
        {Node("J0", "JKSP"), true},   {Node("J3", "JKMP"), true},   {Node("M1", "MOTSSP"), true},
        {Node("M2", "MOTSMP"), true}, {Node("J1", "JKMOD"), false}, {Node("M0", "MOTSMOD"), false},
        {Node("JKSP", "JK"), false},  {Node("JK"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallsOnDoubleClick(c.node), c.installs) << c.node.Key();
}

TEST(PackageListRules, TheFilterHidesOnlyPackagesThatDoNotMatch) {
    CatalogueState catalogue;
    catalogue.Catalogue[GameIndex(GameKind::JK)] = {{"1.Escape.rar", "Escape", 1},
                                                    {"2.Arena.rar", "Battle Arena", 2}};
    EXPECT_TRUE(ShownByFilter(catalogue, Node("J0", "JKSP"), "esc"));
    EXPECT_FALSE(ShownByFilter(catalogue, Node("J1", "JKMP"), "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, Node("J1", "JKMP"), "2.arena")); // the archive's name
    EXPECT_TRUE(ShownByFilter(catalogue, Node("J1", "JKMP"), ""));
    // Roots, categories and rows gone since the last rebuild stay as they are.
    EXPECT_TRUE(ShownByFilter(catalogue, Node("JKMP", "JK"), "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, Node("JK"), "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, Node("J9", "JKSP"), "esc"));
}

} // namespace
} // namespace gobshelf
