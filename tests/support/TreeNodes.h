// Naming tree nodes in tests by their keys, as the trees carry them.
#pragma once

#include "launch/PackageTree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gobshelf::support {

// The node the key and its parent's key (none for a root) name; a key that names none fails
// the test.
inline TreeNodeId Node(const char* key, const char* parentKey = nullptr) {
    const auto node =
        NodeOfKeys(key, parentKey ? std::optional<std::string>(parentKey) : std::nullopt);
    EXPECT_TRUE(node) << key << " under " << (parentKey ? parentKey : "nothing");
    return node.value_or(TreeNodeId{});
}

} // namespace gobshelf::support
