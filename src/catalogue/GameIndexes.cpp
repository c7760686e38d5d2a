#include "catalogue/GameIndexes.h"

namespace gobshelf {

// Placeholders until the folder indexes land.
void BuildResourceIndex(AppState&, Host&) {}
void ScanInstalledEpisodes(AppState&, Host&) {}

} // namespace gobshelf
