// Import of the GOB and GOO files dropped into the levels folder: each is classified, packed
// into an archive in its game's folder and entered in the catalogue lists; the dropped file is
// deleted only once its archive is known to hold it.
#pragma once

#include "catalogue/LeftFile.h"
#include "catalogue/PassCounters.h"
#include "core/AppState.h"
#include "core/Host.h"

namespace gobshelf {

// Sets NewPackageCount to the number of files matching "*.go*" in the levels folder.
void CountNewPackages(const AppState& state, Host& host, PassCounters& counters);

// Archives every dropped container, appends one entry per archived container to its game's
// list and removes the containers the archives verifiably hold. Returns the files left in
// place, with the reason.
[[nodiscard]] LeftFileList ImportNewPackages(AppState& state, Host& host,
                                             const PassCounters& counters);

} // namespace gobshelf
