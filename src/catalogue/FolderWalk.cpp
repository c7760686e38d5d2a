#include "catalogue/FolderWalk.h"

#include "platform/FsPath.h"
#include "text/Text.h"

#include <algorithm>
#include <filesystem>

namespace gobshelf {

std::vector<platform::FolderEntry> SortedFolderEntries(const std::string& folder) {
    std::vector<platform::FolderEntry> entries = platform::ListFolder(folder);
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const auto& e : entries)
        names.push_back(e.Name);
    // Exact bytes break ties, so names differing only in case come in the same order each time.
    const std::vector<std::size_t> order = text::CaseBlindOrder(names, true);
    std::vector<platform::FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(entries[i]));
    return sorted;
}

namespace {

std::string CanonicalFolder(const std::string& folder) {
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(platform::FsPath(folder), ec);
    return ec ? folder : platform::FromFsPath(canonical);
}

// ancestors holds the real paths of the folders being walked, so a link back up the tree is
// not followed round and round.
void WalkInto(std::uint32_t folder, FolderTree& tree, Host& host,
              std::vector<std::string>& ancestors, const WalkFilter& leaveOut) {
    // In the file system's own order: the tree only answers "is it there" and "is it named",
    // and sorting every folder of thousands of archives would cost as much as the rest.
    for (platform::FolderEntry& e :
         platform::ListFolder(tree.Folders[folder].Path, platform::ListingDetail::KindsOnly)) {
        if (leaveOut && leaveOut(tree.Folders[folder], e)) continue;
        tree.Entries.push_back({folder, std::move(e.Name), e.IsFolder, e.Size, e.IsSpecial});
        if (!e.IsFolder) continue;
        host.ProcessPendingEvents();
        const TreeEntry& entry = tree.Entries.back();
        const TreeFolder& parent = tree.Folders[folder];
        TreeFolder child{platform::JoinPath(parent.Path, entry.Name),
                         parent.Relative.empty() ? entry.Name
                                                 : parent.Relative + '\\' + entry.Name};
        std::string real = CanonicalFolder(child.Path);
        if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end()) continue;
        tree.Folders.push_back(std::move(child));
        ancestors.push_back(std::move(real));
        WalkInto(static_cast<std::uint32_t>(tree.Folders.size() - 1), tree, host, ancestors,
                 leaveOut);
        ancestors.pop_back();
    }
}

} // namespace

bool SameFileName(std::string_view a, std::string_view b) {
    return platform::FileNamesIgnoreCase() ? text::IEquals(a, b) : a == b;
}

std::string FileSystemKey(std::string_view relative) {
    std::string key =
        platform::FileNamesIgnoreCase() ? text::UpperAscii(relative) : std::string(relative);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::string_view FileSystemKeyView(std::string_view relative, std::string& storage) {
    if (!platform::FileNamesIgnoreCase() && relative.find('/') == std::string_view::npos)
        return relative;
    storage = FileSystemKey(relative);
    return storage;
}

std::string FolderTree::PathOf(const TreeEntry& entry) const {
    return platform::JoinPath(Folders[entry.Folder].Path, entry.Name);
}

std::string FolderTree::RelativeOf(const TreeEntry& entry) const {
    const std::string& folder = Folders[entry.Folder].Relative;
    return folder.empty() ? entry.Name : folder + '\\' + entry.Name;
}

FolderTree WalkTree(const std::string& root, Host& host, const WalkFilter& leaveOut) {
    FolderTree tree;
    tree.Folders.push_back({root, {}});
    std::vector<std::string> ancestors{CanonicalFolder(root)};
    WalkInto(0, tree, host, ancestors, leaveOut);
    return tree;
}

} // namespace gobshelf
