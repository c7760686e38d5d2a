// A set of names (views into strings that outlive it) asked only whether it holds a name: one
// open-addressed table of views, a power of two in size and at most three quarters full, probed
// linearly. Tens of thousands of archive names go in without a node allocated for each.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace gobshelf {

class NameSet {
public:
    // Room for count names without growing.
    explicit NameSet(std::size_t count = 0);
    void insert(std::string_view name);
    bool contains(std::string_view name) const;
    std::size_t size() const { return count_ + (hasEmpty_ ? 1 : 0); }

private:
    void Grow();

    std::vector<std::string_view> slots_; // a free slot holds a view without data
    std::size_t count_ = 0;               // names in slots_
    bool hasEmpty_ = false;               // "" is kept apart: its view may have no data
};

// The smallest power of two of at least 16 that holds count entries at most three quarters
// full.
std::size_t OpenTableSize(std::size_t count);

} // namespace gobshelf
