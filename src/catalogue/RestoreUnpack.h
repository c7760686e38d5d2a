// Unpacking one archive that no catalogue entry names, so the next round of the pass files its
// packages anew. Nothing already filed is replaced by what comes out of it: a package whose
// archive (or the levels folder) already holds a different file of the same name is kept
// beside it in the "Restored" folder instead, where the import does not take it for a drop.
#pragma once

#include "catalogue/LeftFile.h"
#include "catalogue/NameSet.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <string>
#include <string_view>

namespace gobshelf {

inline constexpr std::string_view kRestoredFolderName = "Restored";

struct UnpackOutcome {
    bool Unpacked = false; // the archiver unpacked the archive without a fault
    LeftFileList SetAside; // packages kept in the "Restored" folder, each with the reason
};

// Unpacks archivePath (the archiver already written) into a restore folder, then moves each
// GOB or GOO package out of it: into the levels folder when neither its archive nor the levels
// folder holds a different file of its name, into the "Restored" folder when one does, and
// nowhere when the same bytes are filed already under a listed name (listed: as the restore
// walk has it). Everything else in the archive stays in the archive only; the restore folder
// is removed.
UnpackOutcome UnpackForRefiling(const AppState& state, Host& host, const std::string& archivePath,
                                const NameSet& listed);

} // namespace gobshelf
