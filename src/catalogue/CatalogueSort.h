// Ordering a catalogue list: ascending ArchiveName without regard to case, each name once.
#pragma once

#include "core/PackageTypes.h"

#include <vector>

namespace gobshelf {

// Stable, so of two entries with equal names the one that stood earlier stays (imported
// entries come before those read from the catalogue file and so win).
void SortCatalogueList(std::vector<PackageEntry>& list);

} // namespace gobshelf
