// Import of the GOB and GOO files dropped into the levels folder: each is classified, packed
// into an archive in its game's folder and entered in the catalogue lists; the dropped file is
// deleted only once its archive is known to hold it.
#pragma once

#include "app/AppState.h"
#include "app/Host.h"
#include "catalogue/LeftFile.h"

namespace gobshelf {

// Sets NewPackageCount to the number of files matching "*.go*" in the levels folder.
void CountNewPackages(AppState& state, Host& host);

// Archives every dropped container, appends one entry per archived container to its game's
// list and removes the containers the archives verifiably hold. Returns the files left in
// place, with the reason.
LeftFileList ImportNewPackages(AppState& state, Host& host);

} // namespace gobshelf
