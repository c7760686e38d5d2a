#include "catalogue/CatalogueSort.h"

#include "text/Text.h"

#include <algorithm>
#include <numeric>

namespace gobshelf {

void SortCatalogueList(std::vector<PackageEntry>& list) {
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
