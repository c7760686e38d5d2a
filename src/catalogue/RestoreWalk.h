// Restoring archives the catalogue does not name: every file in the game folders that no entry
// names is unpacked into the levels folder, where the next round of the pass files it anew.
// This is how a lost .listing rebuilds itself.
#pragma once

#include "catalogue/FolderWalk.h"
#include "catalogue/LeftFile.h"
#include "catalogue/PassCounters.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace gobshelf {

// Adds to ArchiveCount the files of the walked tree whose name contains ".rar".
void CountArchives(PassCounters& counters, const FolderTree& tree);

// File names the catalogue names: each ArchiveName, and the rest of one that begins "Mods\".
// Views into the catalogue, which must not change while they are in use.
std::unordered_set<std::string_view> ListedFileNames(const PackageCatalogue& catalogue);

// What became of the files unpacked in earlier rounds of one pass, by full path: the reason
// to give the player should the file still be unnamed when met again.
using RestoreAttempts = std::map<std::string, std::string>;

// Walks the entries of the levels tree that lie below the game folder gameFolderName ("JK" or
// "MotS"). A file that no catalogue entry names (listed, from ListedFileNames) is unpacked into the
// levels folder and counters.CatalogueComplete set to false, unless it was unpacked before in this
// pass (attempts) or mayUnpack is false; such a file is reported in left instead, since unpacking
// it again would make the pass go round without end.
void RestoreUnlistedArchives(AppState& state, Host& host, PassCounters& counters,
                             const FolderTree& tree,
                             const std::unordered_set<std::string_view>& listed,
                             std::string_view gameFolderName, bool mayUnpack,
                             RestoreAttempts& attempts, LeftFileList& left);

} // namespace gobshelf
