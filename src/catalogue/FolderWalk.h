// Folder enumeration as the catalogue uses it: entries in a stable order, and one recorded walk
// of a whole tree that the later steps of a pass share instead of walking again.
#pragma once

#include "app/Host.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// A folder's entries sorted by name without regard to case, as Windows lists them, so every
// system files packages in the same order.
std::vector<platform::FolderEntry> SortedFolderEntries(const std::string& folder);

// Whether two file names name the same file on this system (letter case counts on POSIX).
bool SameFileName(std::string_view a, std::string_view b);
// A relative path (backslash-separated) as a lookup key: upper-cased where the file system
// ignores case, with either slash as a backslash.
std::string FileSystemKey(std::string_view relative);

struct TreeEntry {
    std::string Folder;   // full path of the folder holding the entry
    std::string Name;     // the entry's own name
    std::string Relative; // path below the walked root, parts joined by backslashes
    bool IsFolder = false;
    std::uint64_t Size = 0;
};

// Every entry below root in walk order (a folder comes right before its contents). Pending
// window events run whenever the walk meets a folder.
std::vector<TreeEntry> WalkTree(const std::string& root, Host& host);

} // namespace gobshelf
