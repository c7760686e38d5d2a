// Dropping catalogue entries whose archive is gone. An archive counts as present when a file of
// its ArchiveName lies in the levels folder or in any folder below it, at any depth.
#pragma once

#include "catalogue/FolderWalk.h"
#include "core/Host.h"
#include "core/PackageTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// The files of one walk, found by name: a name with a folder part ("Mods\x.rar") is present
// when a file x.rar lies in a folder whose relative path ends with that part.
class ExistingFiles {
public:
    // Refers to the names held by tree, which must outlive it.
    explicit ExistingFiles(const FolderTree& tree);
    bool Contains(std::string_view archiveName) const;

private:
    struct Slot {
        std::string_view Key; // the file name's key; a free slot's has no data
        std::uint32_t Folder = 0;
    };

    std::vector<std::string> folderKeys_; // per folder, its relative path as a key
    std::vector<std::string> nameStore_;  // keys that differ from the names
    // File name key -> folder, as one open-addressed table (see NameSet; a name in several
    // folders takes several slots): tens of thousands of archives are looked up without a node
    // allocated for each.
    std::vector<Slot> slots_;
};

// Removes the entries of one game's list whose archive is not present, painting progress from
// progressBase over the next tenth of the bar.
void DropMissingArchives(std::vector<PackageEntry>& list, GameKind game, const ExistingFiles& files,
                         double progressBase, Host& host);

} // namespace gobshelf
