#include "catalogue/ExistenceCheck.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

TEST(ExistenceCheck, KeepsEntriesWhoseArchiveLiesAnywhereBelowTheLevelsFolder) {
    support::TempDir levels;
    levels.WriteFile("JK/1.Here.rar", "x");
    levels.WriteFile("elsewhere/deep/1.Moved.rar", "x");
    levels.WriteFile("JK/Mods/m.gob.rar", "x");
    levels.WriteFile("JK/loose.gob.rar", "x");       // not below a Mods folder
    levels.WriteFile("JK/1.Folder.rar/inside", "x"); // a folder of that name is no archive

    support::RecordingHost host;
    const FolderTree tree = WalkTree(levels.Path(), host);
    const ExistingFiles files(tree);
    std::vector<PackageEntry> list = {{"1.Folder.rar", "", 1},
                                      {"1.Gone.rar", "", 1},
                                      {"1.Here.rar", "", 1},
                                      {"1.Moved.rar", "", 1},
                                      {"Mods\\loose.gob.rar", "", 128},
                                      {"Mods\\m.gob.rar", "", 128},
                                      {"Mods\\z.gob.rar", "", 128}};
    DropMissingArchives(list, GameKind::JK, files, 0.6, host);
    // The last entry's archive is gone as well: it goes too.
    EXPECT_EQ(list,
              (std::vector<PackageEntry>{
                  {"1.Here.rar", "", 1}, {"1.Moved.rar", "", 1}, {"Mods\\m.gob.rar", "", 128}}));

    const auto paints = host.PaintsWith("Checking Existing Levels");
    ASSERT_EQ(paints.size(), 7u);
    EXPECT_DOUBLE_EQ(paints.front().Fraction, 0.6);
    // Every paint stays inside the tenth of the bar the check owns.
    for (const auto& p : paints)
        EXPECT_LT(p.Fraction, 0.7);
    EXPECT_GT(host.EventRuns, 0); // the walk let events run at its folders
}

} // namespace
} // namespace gobshelf
