#include "catalogue/CatalogueSort.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <random>

namespace gobshelf {
namespace {

// The exchange sort the catalogue has always used: restart after every exchange, drop the
// later of two equal names. Slow, but the reference for order and for which entry stays.
void ReferenceSort(std::vector<PackageEntry>& list) {
    std::size_t i = 0;
    while (list.size() > 1 && i < list.size() - 1) {
        ++i;
        const int c = text::ICompare(list[i].ArchiveName, list[i - 1].ArchiveName);
        if (c < 0) {
            std::swap(list[i], list[i - 1]);
            i = 0;
        } else if (c == 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        }
    }
}

TEST(CatalogueSort, KeepsTheFirstOfNamesEqualWithoutRegardToCase) {
    // Imported entries come first, so they win over the catalogue file's.
    std::vector<PackageEntry> list = {{"1.B.rar", "imported B", 1},
                                      {"1.a.rar", "file a", 3},
                                      {"1.b.RAR", "file B", 2},
                                      {"1.A.rar", "file A", 5}};
    SortCatalogueList(list);
    EXPECT_EQ(list,
              (std::vector<PackageEntry>{{"1.a.rar", "file a", 3}, {"1.B.rar", "imported B", 1}}));
}

TEST(CatalogueSort, MatchesTheExchangeSortOnRandomLists) {
    std::mt19937 random(1234);
    const std::vector<std::string> parts = {"a", "A", "b", "_", "1", "Mods\\", ".", "z", "Z"};
    for (int round = 0; round < 300; ++round) {
        std::vector<PackageEntry> list;
        const int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) {
            std::string name;
            for (int len = 1 + static_cast<int>(random() % 3); len > 0; --len)
                name += parts[random() % parts.size()];
            list.push_back({name, "entry " + std::to_string(k), k});
        }
        std::vector<PackageEntry> expected = list;
        ReferenceSort(expected);
        SortCatalogueList(list);
        ASSERT_EQ(list, expected) << "round " << round;
        // A list already in order stays as it is, until a name comes back in other letters.
        SortCatalogueList(list);
        ASSERT_EQ(list, expected) << "round " << round;
        if (expected.empty()) continue;
        list.push_back({text::UpperAscii(expected.front().ArchiveName), "again", -1});
        SortCatalogueList(list);
        ASSERT_EQ(list, expected) << "round " << round;
    }
}

} // namespace
} // namespace gobshelf
