#include "catalogue/ExistenceCheck.h"

#include "catalogue/CatalogueProgress.h"

namespace gobshelf {

ExistingFiles::ExistingFiles(const FolderTree& tree) {
    folderKeys_.reserve(tree.Folders.size());
    for (const TreeFolder& f : tree.Folders)
        folderKeys_.push_back(FileSystemKey(f.Relative));
    // Views into nameStore_ must not move: reserve it whole first.
    nameStore_.reserve(tree.Entries.size());
    byName_.reserve(tree.Entries.size());
    for (const TreeEntry& e : tree.Entries) {
        if (e.IsFolder) continue;
        std::string storage;
        std::string_view key = FileSystemKeyView(e.Name, storage);
        if (!storage.empty()) key = nameStore_.emplace_back(std::move(storage));
        byName_.emplace(key, e.Folder);
    }
}

bool ExistingFiles::Contains(std::string_view archiveName) const {
    std::string storage;
    const std::string_view key = FileSystemKeyView(archiveName, storage);
    const std::size_t cut = key.rfind('\\');
    const std::string_view name = cut == std::string_view::npos ? key : key.substr(cut + 1);
    const auto [first, last] = byName_.equal_range(name);
    if (first == last || cut == std::string_view::npos) return first != last;
    const std::string_view folderPart = key.substr(0, cut);
    for (auto it = first; it != last; ++it) {
        const std::string_view folder = folderKeys_[it->second];
        if (folder.size() == folderPart.size()
                ? folder == folderPart
                : folder.size() > folderPart.size() && folder.ends_with(folderPart) &&
                      folder[folder.size() - folderPart.size() - 1] == '\\')
            return true;
    }
    return false;
}

void DropMissingArchives(std::vector<PackageEntry>& list, GameKind game, const ExistingFiles& files,
                         double progressBase, Host& host) {
    static const std::string caption = "Checking Existing Levels";
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Progress counts positions as the one-by-one removal would see them.
        PaintListProgress(host, caption, game, progressBase, kept, count - (i - kept),
                          list[i].ArchiveName);
        if (!files.Contains(list[i].ArchiveName)) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

} // namespace gobshelf
