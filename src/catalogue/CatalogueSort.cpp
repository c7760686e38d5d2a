#include "catalogue/CatalogueSort.h"

#include "text/Text.h"

#include <algorithm>
#include <numeric>

namespace gobshelf {

namespace {

// The case-blind three-way comparison, inline: it runs for every neighbouring pair of a list.
int CompareNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca == cb) continue;
        if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StrictlyAscending(const std::vector<PackageEntry>& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (CompareNames(list[i - 1].ArchiveName, list[i].ArchiveName) >= 0) return false;
    return true;
}

} // namespace

void SortCatalogueList(std::vector<PackageEntry>& list) {
    // A catalogue read back from the file it was written to is already in order, each name
    // once: one look along the list settles that.
    if (StrictlyAscending(list)) return;

    // Upper-cased once: byte comparison of these orders as the case-blind comparison does.
    std::vector<std::string> keys;
    keys.reserve(list.size());
    for (const PackageEntry& e : list)
        keys.push_back(text::UpperAscii(e.ArchiveName));
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<PackageEntry> sorted;
    sorted.reserve(list.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Of equal names the first in the stable order, the one that stood earlier, stays.
        if (k > 0 && keys[order[k]] == keys[order[k - 1]]) continue;
        sorted.push_back(std::move(list[order[k]]));
    }
    list = std::move(sorted);
}

} // namespace gobshelf
