#include "catalogue/FolderWalk.h"

#include "text/Text.h"

#include <algorithm>
#include <filesystem>

namespace gobshelf {

std::vector<platform::FolderEntry> SortedFolderEntries(const std::string& folder) {
    std::vector<platform::FolderEntry> entries = platform::ListFolder(folder);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int c = text::ICompare(a.Name, b.Name);
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    return entries;
}

namespace {

bool FileSystemIgnoresCase() { return platform::Separator() == '\\'; }

std::string CanonicalFolder(const std::string& folder) {
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(folder, ec);
    return ec ? folder : canonical.string();
}

// ancestors holds the real paths of the folders being walked, so a link back up the tree is
// not followed round and round.
void WalkInto(const std::string& folder, const std::string& relative, Host& host,
              std::vector<std::string>& ancestors, std::vector<TreeEntry>& out) {
    for (platform::FolderEntry& e : SortedFolderEntries(folder)) {
        TreeEntry t;
        t.Folder = folder;
        t.Relative = relative.empty() ? e.Name : relative + '\\' + e.Name;
        t.IsFolder = e.IsFolder;
        t.Size = e.Size;
        t.Name = std::move(e.Name);
        out.push_back(t);
        if (t.IsFolder) {
            host.ProcessPendingEvents();
            const std::string child = platform::JoinPath(folder, t.Name);
            std::string real = CanonicalFolder(child);
            if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end()) continue;
            ancestors.push_back(std::move(real));
            WalkInto(child, t.Relative, host, ancestors, out);
            ancestors.pop_back();
        }
    }
}

} // namespace

bool SameFileName(std::string_view a, std::string_view b) {
    return FileSystemIgnoresCase() ? text::IEquals(a, b) : a == b;
}

std::string FileSystemKey(std::string_view relative) {
    std::string key = FileSystemIgnoresCase() ? text::UpperAscii(relative) : std::string(relative);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::vector<TreeEntry> WalkTree(const std::string& root, Host& host) {
    std::vector<TreeEntry> out;
    std::vector<std::string> ancestors{CanonicalFolder(root)};
    WalkInto(root, {}, host, ancestors, out);
    return out;
}

} // namespace gobshelf
