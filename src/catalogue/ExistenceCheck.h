// Dropping catalogue entries whose archive is gone. An archive counts as present when a file of
// its ArchiveName lies in the levels folder or in any folder below it, at any depth.
#pragma once

#include "app/Host.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/PackageTypes.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace gobshelf {

// Every relative name under which a file of the walked tree can be found from some folder of
// that tree: for JK\Mods\x.rar the keys of "x.rar", "Mods\x.rar" and "JK\Mods\x.rar".
class ExistingFiles {
public:
    explicit ExistingFiles(const std::vector<TreeEntry>& tree);
    bool Contains(const std::string& archiveName) const;

private:
    std::unordered_set<std::string> keys_;
};

// Removes the entries of one game's list whose archive is not present, painting progress from
// state's ProgressBase over the next tenth of the bar.
void DropMissingArchives(std::vector<PackageEntry>& list, GameKind game, const ExistingFiles& files,
                         double progressBase, Host& host);

} // namespace gobshelf
