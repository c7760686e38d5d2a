#include "catalogue/CataloguePass.h"

namespace gobshelf {

// Placeholder until the catalogue pass lands: leaves everything as it is.
CataloguePassReport RunCataloguePass(AppState&, Host&) { return {}; }

} // namespace gobshelf
