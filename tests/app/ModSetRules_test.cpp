/*
 * Tests RowsOfModSet, which maps a mod set's archive names onto rows of one game's catalogue, and
 * ModSetSummary, which words the set's names and its overridden-file count.
 */
#include "app/ModSetRules.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

TEST(ModSetRules, RowsInTheSetsOrderAndWhatIsGone) {
    CatalogueState catalogue;
    catalogue.Catalogue[0] = {{"1.Level.rar", "Level", 1},
                              {"Mods\\sounds.gob.rar", "Sounds", 128},
                              {"Mods\\weapons.gob.rar", "Weapons", 128}};
    // Names match regardless of case, slash direction and surrounding spaces, and rows come out in
    // the set's order: WEAPONS gives row 2 before sounds gives row 1. Missing names keep the
    // spelling they were given.
    const ModSetRows rows = RowsOfModSet(
        catalogue, GameKind::JK,
        {"mods/WEAPONS.gob.rar", "Mods\\gone.rar", " Mods\\sounds.gob.rar ", "1.Level.rar"});
    EXPECT_EQ(rows.Rows, (std::vector<int>{2, 1}));
    // A package that is no mod counts as gone from the set.
    EXPECT_EQ(rows.Missing, (std::vector<std::string>{"Mods\\gone.rar", "1.Level.rar"}));
    EXPECT_TRUE(RowsOfModSet(catalogue, GameKind::MotS, {"Mods\\sounds.gob.rar"}).Rows.empty());
}

TEST(ModSetRules, Summary) {
    EXPECT_EQ(ModSetSummary({"Weapons", " Sounds "}, 3),
              "2 mods together: Weapons, Sounds; 3 files overridden");
    EXPECT_EQ(ModSetSummary({"Weapons"}, 1), "1 mod: Weapons; 1 file overridden");
    EXPECT_EQ(ModSetSummary({"A", "B"}, 0), "2 mods together: A, B; no file overridden");
}

} // namespace
} // namespace gobshelf
