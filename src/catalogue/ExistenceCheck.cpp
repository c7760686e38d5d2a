/*
 * Files found by one folder walk go into an open-addressed table keyed by file name, each slot
 * holding its folder's index; Contains hashes only the last part of an archive name and checks any
 * folder part against that folder, and DropMissingArchives keeps the entries Contains accepts.
 */
#include "catalogue/ExistenceCheck.h"

#include "catalogue/CatalogueProgress.h"
#include "catalogue/NameSet.h"

#include <functional>

namespace gobshelf {

ExistingFiles::ExistingFiles(const FolderTree& tree) {
    folderKeys_.reserve(tree.Folders.size());
    for (const TreeFolder& f : tree.Folders)
        folderKeys_.push_back(FileSystemKey(f.Relative));
    std::size_t files = 0;
    for (const TreeEntry& e : tree.Entries)
        files += e.IsFolder ? 0 : 1;
    // The probes mask with size - 1 and stop only at a free slot, so they rely on size being a
    // power of two above the file count.
    const std::size_t size = OpenTableSize(files);
    slots_.resize(size);
    // Views into nameStore_ must not move: reserve it whole first.
    nameStore_.reserve(files);
    for (const TreeEntry& e : tree.Entries) {
        // Contains never looks up an empty name, so empty names take no slot.
        if (e.IsFolder || e.Name.empty()) continue;
        std::string storage;
        std::string_view key = FileSystemKeyView(e.Name, storage);
        if (!storage.empty()) key = nameStore_.emplace_back(std::move(storage));
        std::size_t i = std::hash<std::string_view>{}(key) & (size - 1);
        while (slots_[i].Key.data())
            i = (i + 1) & (size - 1);
        slots_[i] = {key, e.Folder};
    }
}

bool ExistingFiles::Contains(std::string_view archiveName) const {
    std::string storage;
    const std::string_view key = FileSystemKeyView(archiveName, storage);
    const std::size_t cut = key.rfind('\\');
    const std::string_view name = cut == std::string_view::npos ? key : key.substr(cut + 1);
    if (name.empty()) return false;
    const std::string_view folderPart =
        cut == std::string_view::npos ? std::string_view() : key.substr(0, cut);
    const std::size_t mask = slots_.size() - 1;
    // Example: "Mods\x.rar" on a case-blind system gives name "X.RAR" and folder part "MODS"; a
    // slot in folder "PACKS\MODS" matches, one in "OLDMODS" does not, since the byte before the
    // suffix must be a backslash.
    for (std::size_t i = std::hash<std::string_view>{}(name)&mask; slots_[i].Key.data();
         i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.Key != name) continue;
        if (cut == std::string_view::npos) return true;
        const std::string_view folder = folderKeys_[slot.Folder];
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
        // Kept entries move forward in their order, and the tail is cut once at the end.
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

} // namespace gobshelf
