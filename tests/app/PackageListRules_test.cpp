// PackageList's rules: which nodes install on a double-click and which the filter hides.
#include "app/PackageListRules.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

TEST(PackageListRules, OnlyPackagesOfThePlayableCategoriesInstallOnADoubleClick) {
    const struct {
        SelectedNode node;
        bool installs;
    } cases[] = {
        {{"J0", "JKSP"}, true},   {{"J3", "JKMP"}, true},        {{"M1", "MOTSSP"}, true},
        {{"M2", "MOTSMP"}, true}, {{"J1", "JKMOD"}, false},      {{"M0", "MOTSMOD"}, false},
        {{"JKSP", "JK"}, false},  {{"JK", std::nullopt}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallsOnDoubleClick(c.node), c.installs) << c.node.Key;
}

TEST(PackageListRules, TheFilterHidesOnlyPackagesThatDoNotMatch) {
    CatalogueState catalogue;
    catalogue.Catalogue[GameIndex(GameKind::JK)] = {{"1.Escape.rar", "Escape", 1},
                                                    {"2.Arena.rar", "Battle Arena", 2}};
    EXPECT_TRUE(ShownByFilter(catalogue, {"J0", "JKSP"}, "esc"));
    EXPECT_FALSE(ShownByFilter(catalogue, {"J1", "JKMP"}, "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, {"J1", "JKMP"}, "2.arena")); // the archive's name
    EXPECT_TRUE(ShownByFilter(catalogue, {"J1", "JKMP"}, ""));
    // Roots, categories and rows gone since the last rebuild stay as they are.
    EXPECT_TRUE(ShownByFilter(catalogue, {"JKMP", "JK"}, "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, {"JK", std::nullopt}, "esc"));
    EXPECT_TRUE(ShownByFilter(catalogue, {"J9", "JKSP"}, "esc"));
}

} // namespace
} // namespace gobshelf
