#include "catalogue/NameSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gobshelf {
namespace {

// Grown from its smallest size through many doublings: every name stays found, once.
TEST(NameSet, HoldsEveryNameOnceThroughGrowth) {
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("1.Level_" + std::to_string(i) + ".rar");
    NameSet set;
    for (const std::string& name : names)
        set.insert(name);
    for (const std::string& name : names)
        set.insert(name); // again: no second copy
    EXPECT_EQ(set.size(), names.size());
    for (const std::string& name : names)
        EXPECT_TRUE(set.contains(name)) << name;
    EXPECT_FALSE(set.contains("1.Level_3000.rar"));
    EXPECT_FALSE(set.contains("1.level_0.rar")); // names compare exactly
    EXPECT_FALSE(set.contains(""));
    set.insert("");
    EXPECT_TRUE(set.contains(""));
}

} // namespace
} // namespace gobshelf
