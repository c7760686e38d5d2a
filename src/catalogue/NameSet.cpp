/*
 * Keeps names in a flat table of views. insert grows the table before it passes three quarters
 * full, and contains probes the same sequence that insert used.
 */
#include "catalogue/NameSet.h"

#include <functional>

namespace gobshelf {

std::size_t OpenTableSize(std::size_t count) {
    std::size_t size = 16;
    // For 13 names, 48 < 52 doubles 16 to 32, while 12 names stay at 16.
    while (3 * size < 4 * count)
        size *= 2;
    return size;
}

NameSet::NameSet(std::size_t count) : slots_(OpenTableSize(count)) {}

void NameSet::insert(std::string_view name) {
    if (name.empty()) {
        hasEmpty_ = true;
        return;
    }
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(name)&mask;
    // A free slot always remains, so the probe ends; it also stops early on a name already held.
    for (; slots_[i].data(); i = (i + 1) & mask)
        if (slots_[i] == name) return;
    slots_[i] = name;
    ++count_;
}

bool NameSet::contains(std::string_view name) const {
    if (name.empty()) return hasEmpty_;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(name)&mask; slots_[i].data();
         i = (i + 1) & mask)
        if (slots_[i] == name) return true;
    return false;
}

void NameSet::Grow() {
    std::vector<std::string_view> old(2 * slots_.size());
    old.swap(slots_);
    count_ = 0;
    for (std::string_view name : old)
        if (name.data()) insert(name);
}

} // namespace gobshelf
