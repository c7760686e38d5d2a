// Packages dropped onto the main window are copied into the levels folder and filed by a pass;
// the dropped files themselves stay where they were.
#include "core/BusyGuard.h"
#include "downloads/LibarchiveReader.h"
#include "launch/DroppedPackages.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

std::string Package(std::string_view title, std::string_view type) {
    return support::BuildGob({{"episode.jk", support::EpisodeJk(title, type)}});
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.DataFolder = root.Join("data");
        fs::create_directories(state.DataFolder);
        fs::create_directories(root.Join("levels"));
        state.LevelsFolder = root.Join("levels");
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
    }
    TempDir root;
    AppState state;
    support::RecordingHost host;
    int rebuilds = 0;
};

TEST_F(DropTest, FilesAndFoldersAreCopiedInAndFiledAway) {
    const std::string single = root.WriteFile("downloads/Escape.GOB", Package("Escape", "1"));
    root.WriteFile("downloads/pack/arena.goo", Package("Arena", "2"));
    root.WriteFile("downloads/pack/deeper/mymod.gob", support::BuildGob({{"cog\\a.cog", "x"}}));
    root.WriteFile("downloads/pack/notes.txt", "not a package");
    const std::string zip =
        support::ZipBytes({{"trial.goo", Package("Trial", "1")}, {"trial.txt", "a readme"}});
    root.WriteFile("downloads/pack/trial.ZIP", zip);
    // A file of the same name already waits in the levels folder: both are kept.
    root.WriteFile("levels/arena.goo", Package("Other Arena", "2"));

    // Dropping what already lies in the levels folder copies nothing: the pass files it.
    state.LevelsFolder = root.Join("levels") + "/";
    const DropResult result = FileDroppedPackages(
        state, host, {single, root.Join("downloads/pack"), root.Join("levels/arena.goo")},
        [this] { ++rebuilds; });
    EXPECT_EQ(result.Copied, 4);
    EXPECT_TRUE(result.Problems.empty());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(host.Shows, 1);
    EXPECT_EQ(host.Hides, 1);
    EXPECT_EQ(state.Catalogue[0],
              (std::vector<PackageEntry>{{"1.Escape.rar", "Escape", 1},
                                         {"Mods\\mymod.gob.rar", "mymod.gob", 128}}));
    EXPECT_EQ(state.Catalogue[1].size(), 3u); // the download's package among them
    EXPECT_TRUE(fs::exists(root.Join("levels/MotS/1.Trial.rar")));
    EXPECT_EQ(support::ReadFileBytes(root.Join("downloads/pack/trial.ZIP")), zip);
    EXPECT_TRUE(fs::exists(single));
    EXPECT_TRUE(fs::exists(root.Join("downloads/pack/arena.goo")));
    EXPECT_TRUE(fs::exists(root.Join("downloads/pack/deeper/mymod.gob")));
    EXPECT_FALSE(fs::exists(root.Join("levels/notes.txt")));
}

TEST_F(DropTest, NothingIsTakenWithoutALevelsFolderOrWhileBusy) {
    const std::string file = root.WriteFile("downloads/a.gob", Package("A", "1"));
    {
        const BusyGuard other(state);
        EXPECT_TRUE(FileDroppedPackages(state, host, {file}, {}).Refused);
    }
    state.LevelsFolder = root.Join("missing");
    const DropResult result = FileDroppedPackages(state, host, {file}, {});
    EXPECT_EQ(result.Copied, 0);
    EXPECT_EQ(host.Messages.size(), 1u);
    EXPECT_FALSE(fs::exists(root.Join("missing")));
    // A drop without any package does nothing at all.
    host = {};
    EXPECT_EQ(FileDroppedPackages(state, host, {root.WriteFile("notes.txt", "")}, {}).Copied, 0);
    EXPECT_EQ(host.Shows + static_cast<int>(host.Messages.size()), 0);
}

} // namespace
} // namespace gobshelf
