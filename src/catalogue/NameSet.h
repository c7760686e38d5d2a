// A set of names (views into strings that outlive it) asked only whether it holds a name: one
// open-addressed table, a power of two in size and at most half full, probed linearly. Tens of
// thousands of archive names go in without a node allocated for each.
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
    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::size_t Hash = 0;
        std::string_view Name;
        bool Used = false;
    };
    void Grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace gobshelf
