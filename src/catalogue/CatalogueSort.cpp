#include "catalogue/CatalogueSort.h"

#include "text/Text.h"

#include <algorithm>

namespace gobshelf {

void SortCatalogueList(std::vector<PackageEntry>& list) {
    std::stable_sort(list.begin(), list.end(), [](const PackageEntry& a, const PackageEntry& b) {
        return text::ICompare(a.ArchiveName, b.ArchiveName) < 0;
    });
    const auto end = std::unique(list.begin(), list.end(), [](const PackageEntry& a, const PackageEntry& b) {
        return text::ICompare(a.ArchiveName, b.ArchiveName) == 0;
    });
    list.erase(end, list.end());
}

} // namespace gobshelf
