// Folder enumeration as the catalogue uses it: entries in a stable order, and one recorded walk
// of a whole tree that the later steps of a pass share instead of walking again.
#pragma once

#include "core/Host.h"
#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// A folder's entries sorted by name without regard to case, as Windows lists them, so every
// system files packages in the same order.
std::vector<platform::FolderEntry> SortedFolderEntries(const std::string& folder);

// Whether two file names name the same file on this system, by the platform's rule for case.
bool SameFileName(std::string_view a, std::string_view b);
// A name or relative path (backslash-separated) as a lookup key: upper-cased where the file
// system ignores case, with either slash as a backslash.
std::string FileSystemKey(std::string_view relative);
// The same as a view: relative itself where it already is its key, else storage, filled.
std::string_view FileSystemKeyView(std::string_view relative, std::string& storage);

struct TreeEntry {
    std::uint32_t Folder = 0; // index into FolderTree::Folders of the folder holding the entry
    std::string Name;
    bool IsFolder = false;
    // A regular file's length where the listing gave it without a look at the file (on
    // Windows, and for links elsewhere), else 0: the walk never looks at a file for its length.
    std::uint64_t Size = 0;
    bool IsSpecial = false; // see platform::FolderEntry: never opened
};

struct TreeFolder {
    std::string Path; // full path
    std::string
        Relative; // path below the walked root, parts joined by backslashes; "" for the root
};

struct FolderTree {
    std::vector<TreeFolder> Folders; // [0] is the root
    std::vector<TreeEntry> Entries;  // walk order: a folder comes right before its contents

    std::string PathOf(const TreeEntry& entry) const;
    std::string RelativeOf(const TreeEntry& entry) const;
};

// Every entry below root, in the order the file system lists them. Pending window events run
// whenever the walk meets a folder.
// Asked of every entry the walk meets, with the folder holding it: true leaves the entry out
// of the tree (a folder is then not walked into either).
using WalkFilter =
    std::function<bool(const TreeFolder& folder, const platform::FolderEntry& entry)>;
FolderTree WalkTree(const std::string& root, Host& host, const WalkFilter& leaveOut = {});

} // namespace gobshelf
