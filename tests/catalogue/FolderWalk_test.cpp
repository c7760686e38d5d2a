#include "catalogue/FolderWalk.h"
#include "support/Portability.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gobshelf {
namespace {

// The walk learns kinds from the listing: links are still followed to what they name, into
// folders too, a link that leads nowhere and a pipe are special, and a link back up the tree is
// listed but not walked into.
TEST(WalkTree, FollowsLinksTellsSpecialEntriesAndStopsAtLinksBackUp) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoFifos;
#else
    namespace fs = std::filesystem;
    support::TempDir levels;
    levels.WriteFile("file.rar", "abc");
    levels.WriteFile("sub/inner.rar", "abc");
    fs::create_directory_symlink(levels.Path(), levels.Join("sub/up"));
    fs::create_directory_symlink(levels.Join("sub"), levels.Join("to-sub"));
    fs::create_symlink(levels.Join("file.rar"), levels.Join("to-file.rar"));
    fs::create_symlink(levels.Join("gone.rar"), levels.Join("dangling.rar"));
    ASSERT_EQ(::mkfifo(levels.Join("pipe.rar").c_str(), 0600), 0);

    support::RecordingHost host;
    const FolderTree tree = WalkTree(levels.Path(), host);
    std::map<std::string, std::string> kinds;
    for (const TreeEntry& e : tree.Entries)
        kinds[tree.RelativeOf(e)] = e.IsFolder ? "folder" : e.IsSpecial ? "special" : "file";
    EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"dangling.rar", "special"},
                                                         {"file.rar", "file"},
                                                         {"pipe.rar", "special"},
                                                         {"sub", "folder"},
                                                         {"sub\\inner.rar", "file"},
                                                         {"sub\\up", "folder"},
                                                         {"to-file.rar", "file"},
                                                         {"to-sub", "folder"},
                                                         {"to-sub\\inner.rar", "file"},
                                                         {"to-sub\\up", "folder"}}));
    EXPECT_EQ(tree.Folders.size(), 3u); // the root, sub and to-sub
#endif
}

} // namespace
} // namespace gobshelf
