#include "catalogue/CatalogueSort.h"

#include "text/Text.h"

namespace gobshelf {

namespace {

bool StrictlyAscending(const std::vector<PackageEntry>& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (text::ICompare(list[i - 1].ArchiveName, list[i].ArchiveName) >= 0) return false;
    return true;
}

} // namespace

void SortCatalogueList(std::vector<PackageEntry>& list) {
    // A catalogue read back from the file it was written to is already in order, each name
    // once: one look along the list settles that.
    if (StrictlyAscending(list)) return;

    std::vector<std::string_view> names;
    names.reserve(list.size());
    for (const PackageEntry& e : list)
        names.push_back(e.ArchiveName);
    const std::vector<std::size_t> order = text::CaseBlindOrder(names);

    std::vector<PackageEntry> sorted;
    sorted.reserve(list.size());
    for (std::size_t i : order) {
        // Of equal names the first in the stable order, the one that stood earlier, stays.
        if (!sorted.empty() && text::IEquals(list[i].ArchiveName, sorted.back().ArchiveName))
            continue;
        sorted.push_back(std::move(list[i]));
    }
    list = std::move(sorted);
}

} // namespace gobshelf
