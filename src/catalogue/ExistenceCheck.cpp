#include "catalogue/ExistenceCheck.h"

#include "catalogue/CatalogueProgress.h"


namespace gobshelf {

ExistingFiles::ExistingFiles(const std::vector<TreeEntry>& tree) {
    for (const TreeEntry& e : tree) {
        if (e.IsFolder) continue;
        const std::string key = FileSystemKey(e.Relative);
        keys_.insert(key);
        for (std::size_t i = key.find('\\'); i != std::string::npos; i = key.find('\\', i + 1))
            keys_.insert(key.substr(i + 1));
    }
}

bool ExistingFiles::Contains(const std::string& archiveName) const {
    return keys_.contains(FileSystemKey(archiveName));
}

void DropMissingArchives(std::vector<PackageEntry>& list, GameKind game, const ExistingFiles& files,
                         double progressBase, Host& host) {
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Progress counts positions as the one-by-one removal would see them.
        PaintListProgress(host, "Checking Existing Levels", game, progressBase, kept, list.size() - (i - kept),
                          list[i].ArchiveName);
        if (!files.Contains(list[i].ArchiveName)) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

} // namespace gobshelf
