// Restoring archives the catalogue does not name: every file in the game folders that no entry
// names is unpacked, and its packages wait in the levels folder for the next round of the pass
// to file them anew. This is how a lost .listing rebuilds itself.
#pragma once

#include "catalogue/FolderWalk.h"
#include "catalogue/LeftFile.h"
#include "catalogue/NameSet.h"
#include "catalogue/PassCounters.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <map>
#include <string>
#include <string_view>

namespace gobshelf {

// Adds to ArchiveCount the files of the walked tree whose name contains ".rar".
void CountArchives(PassCounters& counters, const FolderTree& tree);

// File names the catalogue names: each ArchiveName, and the rest of one that begins "Mods\".
// Views into the catalogue, which must not change while they are in use.
NameSet ListedFileNames(const PackageCatalogue& catalogue);

// What the restore did in the rounds of one pass.
struct RestoreLog {
    // The files unpacked, by full path: the reason to give the player should the file still be
    // unnamed when met again.
    std::map<std::string, std::string> Attempts;
    // Packages kept in the "Restored" folder beside a different version already filed.
    LeftFileList SetAside;
};

// Walks the entries of the levels tree that lie below the game folder gameFolderName ("JK" or
// "MotS"). A file that no catalogue entry names (listed, from ListedFileNames) is unpacked and
// its packages put into the levels folder for the next round (see UnpackForRefiling), and
// counters.CatalogueComplete set to false, unless it was unpacked before in this pass or
// mayUnpack is false; such a file is reported in left instead, since unpacking it again would
// make the pass go round without end. The archiver's temporary files are passed over, and a
// file that is not a regular file is reported without being opened.
void RestoreUnlistedArchives(AppState& state, Host& host, PassCounters& counters,
                             const FolderTree& tree, const NameSet& listed,
                             std::string_view gameFolderName, bool mayUnpack, RestoreLog& log,
                             LeftFileList& left);

} // namespace gobshelf
