#include "catalogue/NameSet.h"

#include <functional>

namespace gobshelf {

NameSet::NameSet(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    slots_.resize(size);
}

void NameSet::insert(std::string_view name) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].Used; i = (i + 1) & mask)
        if (slots_[i].Hash == hash && slots_[i].Name == name) return;
    slots_[i] = {hash, name, true};
    ++count_;
}

bool NameSet::contains(std::string_view name) const {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].Used; i = (i + 1) & mask)
        if (slots_[i].Hash == hash && slots_[i].Name == name) return true;
    return false;
}

void NameSet::Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    count_ = 0;
    for (const Slot& s : old)
        if (s.Used) insert(s.Name);
}

} // namespace gobshelf
