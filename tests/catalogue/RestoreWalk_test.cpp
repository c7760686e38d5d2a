/*
 * Checks CountArchives against trees that hold one entry each. A file counts when its name holds
 * ".rar" in any letter case, wherever that stands, so "a.rarity" and "Mods.RaR.bak" count.
 * "a_rar", a bare "rar" and a folder named "b.rar" do not count.
 */
#include "catalogue/RestoreWalk.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

TEST(RestoreWalk, CountsFilesWhoseNameHoldsRarInAnyCase) {
    const struct {
        const char* Name;
        bool IsFolder;
        bool Counted;
    } cases[] = {
        {"1.a.rar", false, true}, {"Mods.RaR.bak", false, true}, {"x..rar", false, true},
        {".rar", false, true},    {"a.rarity", false, true},     {"a.ra", false, false},
        {"rar", false, false},    {"a_rar", false, false},       {"a.r.a.r", false, false},
        {"b.rar", true, false},   {"a.gob", false, false},       {"", false, false},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh tree with one entry under its only root, so only that name can
        // move the count.
        const FolderTree tree{{{"/levels", ""}}, {{0, c.Name, c.IsFolder, 0}}};
        PassCounters counters;
        counters.ArchiveCount = 5; // counting adds to what is there
        CountArchives(counters, tree);
        EXPECT_EQ(counters.ArchiveCount, c.Counted ? 6 : 5) << c.Name;
    }
}

} // namespace
} // namespace gobshelf
