/*
 * Tests of the game-folder helpers: the folder taken from an executable path, the resource index
 * built from a game's resource containers, and the installed-episode lists scanned from its
 * episode folder. A fixture lays out one Jedi Knight install whose sub-folders are spelt in other
 * cases, with containers built in memory by the GOB writer. The tests check which files count as
 * containers and what each build leaves in the shared state.
 */
#include "catalogue/GameIndexes.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;

// Gives every name the same small data, so only the container's directory matters to the index.
std::string Resources(std::vector<std::string> names) {
    std::vector<support::GobFileEntry> entries;
    for (std::string& n : names)
        entries.push_back({std::move(n), "data"});
    return BuildGob(entries);
}

// The container's only entry is an episode file carrying the given title.
std::string Package(std::string_view title) {
    return BuildGob({{"episode.jk", EpisodeJk(title, "1")}});
}

TEST(GameIndexes, GameFolderIsTheExecutablesFolder) {
    EXPECT_EQ(GameFolderOf("/games/jk/JK.EXE"), "/games/jk");
    // The root keeps its separator, and a bare name has no folder at all.
    EXPECT_EQ(GameFolderOf("/JK.EXE"), "/");
    EXPECT_EQ(GameFolderOf("JK.EXE"), "");
}

// Game folders whose sub-folders are spelt in other cases than the games' own, as after a
// copy from Windows to a case-sensitive file system.
class GameIndexesTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.JKExePath = game.WriteFile("jk/JK.EXE", "MZ");
        // Both extension spellings are read as containers; the text file and the damaged container
        // add no names, as the expected index shows.
        game.WriteFile("jk/resource/Res1.GOB", Resources({"mat\\a.mat", "cog\\shared.cog"}));
        game.WriteFile("jk/resource/res2.gob", Resources({"cog\\shared.cog", "3do\\b.3do"}));
        game.WriteFile("jk/resource/notes.txt", "not a container");
        game.WriteFile("jk/resource/broken.gob", "GOB \xff\xff\xff\x7f");
        // Only the first two are expected in the list: the wrong extension, the container without
        // an episode file and the folder named like a container are all left out.
        game.WriteFile("jk/EPISODE/jk1.gob", Package("Lower Case"));
        game.WriteFile("jk/EPISODE/LEVEL.GOB", Package("Upper Case"));
        game.WriteFile("jk/EPISODE/level.gobx", Package("Wrong Extension"));
        game.WriteFile("jk/EPISODE/nojk.gob", Resources({"jkl\\x.jkl"}));
        game.WriteFile("jk/EPISODE/folder.gob/inside.gob", Package("In A Folder"));
    }
    support::TempDir game;
    AppState state;
    support::RecordingHost host;
};

TEST_F(GameIndexesTest, ResourceIndexHoldsEveryNameOfEveryContainerOnce) {
    state.MotSExePath = game.Join("mots/JKM.EXE"); // missing: Jedi Knight's names only
    BuildResourceIndex(state, host);
    // Names keep their order and spelling and repeat once per container holding them, while the
    // counts are per exact spelling.
    EXPECT_EQ(state.ResourceIndex, (std::vector<std::string>{"mat\\a.mat", "cog\\shared.cog",
                                                             "cog\\shared.cog", "3do\\b.3do"}));
    EXPECT_EQ(state.ResourceNameCounts.at("cog\\shared.cog"), 2);
    EXPECT_EQ(state.ResourceNameCounts.at("mat\\a.mat"), 1);
    EXPECT_FALSE(state.ResourceNameCounts.contains("COG\\SHARED.COG"));

    // A rebuild starts afresh.
    BuildResourceIndex(state, host);
    // A second build gives the same sizes and counts, so neither the index nor the counts are
    // added to.
    EXPECT_EQ(state.ResourceIndex.size(), 4u);
    EXPECT_EQ(state.ResourceNameCounts.at("cog\\shared.cog"), 2);
}

TEST_F(GameIndexesTest, InstalledEpisodesListContainersWithAnEpisodeFile) {
    state.MotSExePath = game.WriteFile("mots/JKM.EXE", "MZ");
    game.WriteFile("mots/Episode/m1.goo", Package("Sith Level"));
    game.WriteFile("mots/Episode/wrong.gob", Package("Jedi Knight Level"));
    state.InstalledEpisodes[0].push_back({"stale.gob", "Stale"});

    ScanInstalledEpisodes(state, host);
    EXPECT_EQ(
        state.InstalledEpisodes[GameIndex(GameKind::JK)],
        (std::vector<InstalledEpisode>{{"jk1.gob", "Lower Case"}, {"LEVEL.GOB", "Upper Case"}}));
    EXPECT_EQ(state.InstalledEpisodes[GameIndex(GameKind::MotS)],
              (std::vector<InstalledEpisode>{{"m1.goo", "Sith Level"}}));
    EXPECT_GT(host.EventRuns, 0); // the folder named like a container let events run

    // Without the executable the game's list is empty, even with its folder in place.
    state.JKExePath = game.Join("jk/missing.exe");
    ScanInstalledEpisodes(state, host);
    EXPECT_TRUE(state.InstalledEpisodes[GameIndex(GameKind::JK)].empty());
}

} // namespace
} // namespace gobshelf
