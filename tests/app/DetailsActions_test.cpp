// The details window's file work: the package copied into the mod folder and scanned, the
// mod folder removed patiently, and the play actions' refusals.
#include "app/DetailsActions.h"

#include "launch/GameLaunch.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include "support/TreeNodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace gobshelf {
namespace {

using support::Node;

namespace fs = std::filesystem;
using support::RecordingHost;
using support::TempDir;

struct Installed {
    TempDir dir;
    AppState state;
    RecordingHost host;
    Installed() {
        state.DataFolder = dir.Join("data");
        fs::create_directories(state.DataFolder);
        state.JKExePath = dir.WriteFile("games/jk/JK.EXE", "MZ");
        dir.WriteFile("games/jk/EPISODE/tour.gob",
                      support::BuildGob({{"episode.jk", support::EpisodeJk("Tour", "1")},
                                         {"jkl\\level.jkl", "World things 10\r\n"}}));
        state.InstalledEpisodes[GameIndex(GameKind::JK)] = {{" tour.gob ", "Tour"}};
    }
};

TEST(DetailsActions, OpeningCopiesThePackageIntoTheModFolderAndScansTheCopy) {
    Installed f;
    const auto target = DetailsTargetOf(f.state, Node("J0", "JK"), 0);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->PackageFileName, "tour.gob");
    EXPECT_EQ(target->EpisodeFolder, f.dir.Join("games/jk/EPISODE")); // found in any case
    EXPECT_FALSE(DetailsTargetOf(f.state, Node("JK"), 0));
    EXPECT_FALSE(DetailsTargetOf(f.state, GameKind::JK, 1));

    // What an earlier run left in the mod folder is not mixed into this episode.
    f.dir.WriteFile("data/mod/stale.gob", "left by a crash");
    const OpenResult opened = OpenEpisodeDetails(f.state, f.host, *target);
    ASSERT_TRUE(opened.Opened) << opened.Problem;
    EXPECT_FALSE(fs::exists(ModFolderPath(f.state) + "/stale.gob"));
    EXPECT_EQ(support::ReadFileBytes(ModFolderPath(f.state) + "/tour.gob"),
              support::ReadFileBytes(target->InstalledPath()));
    EXPECT_EQ(f.state.EpisodeNameCaption, "Episode Name: Tour");
    ASSERT_EQ(f.state.EpisodeLevelTable.size(), 1u);
    EXPECT_FALSE(f.host.PaintsWith("Copying Over ").empty());
    EXPECT_EQ(f.host.PaintsWith("Copying Over ").back().Caption, "Copying Over 100%");
    EXPECT_EQ(f.host.Shows, 1);
    EXPECT_EQ(f.host.Hides, 1);
}

// A chosen level is inspected from the installed package as it is on disk; a package that has
// gone since is told about.
TEST(DetailsActions, AChosenLevelIsInspectedFromTheInstalledPackage) {
    Installed f;
    f.dir.WriteFile("games/jk/EPISODE/tour.gob",
                    support::BuildGob({{"episode.jk", support::EpisodeJk("Tour", "1")},
                                       {"jkl\\level.jkl", "walkplayer _walkplayer type=player\r\n"
                                                          "World things 500\r\n"
                                                          "0: walkplayer walkplayer 1 2 3\r\n"}}));
    const auto target = DetailsTargetOf(f.state, Node("J0", "JK"), 0);
    ASSERT_TRUE(target);
    ASSERT_TRUE(OpenEpisodeDetails(f.state, f.host, *target).Opened);
    ASSERT_EQ(f.state.EpisodeLevelTable.size(), 1u);
    std::string problem;
    const auto seen =
        InspectInstalledLevel(f.state, *target, f.state.EpisodeLevelTable[0], problem);
    ASSERT_TRUE(seen) << problem;
    EXPECT_EQ(seen->Counts.Walkplayers, 1);
    EXPECT_EQ(seen->Counts.WorldThings, 500);
    EXPECT_TRUE(seen->Offer.Enabled); // below 600 things: the limit may go to 640

    ASSERT_TRUE(fs::remove(target->InstalledPath()));
    EXPECT_FALSE(InspectInstalledLevel(f.state, *target, f.state.EpisodeLevelTable[0], problem));
    EXPECT_NE(problem.find("could not be read"), std::string::npos) << problem;
}

// The copy fails: nothing is scanned (the last scan's results stay), and the player is told.
TEST(DetailsActions, OpeningWhoseCopyFailsScansNothing) {
    Installed f;
    auto target = DetailsTargetOf(f.state, GameKind::JK, 0);
    ASSERT_TRUE(target);
    f.state.EpisodeNameCaption = "Episode Name: Earlier";
    fs::remove(target->InstalledPath());
    const OpenResult opened = OpenEpisodeDetails(f.state, f.host, *target);
    EXPECT_FALSE(opened.Opened);
    EXPECT_NE(opened.Problem.find("could not be copied into the mod folder"), std::string::npos)
        << opened.Problem;
    EXPECT_EQ(f.state.EpisodeNameCaption, "Episode Name: Earlier");
    EXPECT_FALSE(fs::exists(ModFolderPath(f.state) + "/tour.gob"));
    EXPECT_EQ(f.host.Shows, f.host.Hides);
}

TEST(DetailsActions, ModSelectedOnlyForAModOfTheSameGame) {
    Installed f;
    f.state.Catalogue[GameIndex(GameKind::JK)] = {{"Mods\\a.rar", " Big Mod ", 128}};
    f.state.Catalogue[GameIndex(GameKind::MotS)] = {{"Mods\\b.rar", "Other", 128}};
    EXPECT_EQ(ModSelectedCaption(f.state, GameKind::JK, Node("J0", "JKMOD")),
              "Mod selected beforehand: Big Mod");
    EXPECT_FALSE(ModSelectedCaption(f.state, GameKind::JK, Node("M0", "MOTSMOD")));
    EXPECT_FALSE(ModSelectedCaption(f.state, GameKind::JK, Node("J0", "JKSP")));
    EXPECT_FALSE(ModSelectedCaption(f.state, GameKind::JK, Node("J5", "JKMOD")));
    EXPECT_FALSE(ModSelectedCaption(f.state, GameKind::JK, std::nullopt));
}

TEST(DetailsActions, RemovalGoesOnWhileEventsRunAndEnds) {
    TempDir dir;
    RecordingHost host;
    dir.WriteFile("mod/jkl/a.jkl", "x");
    EXPECT_TRUE(RemoveFolderPatiently(dir.Join("mod"), host, {}));
    EXPECT_FALSE(fs::exists(dir.Join("mod")));
    EXPECT_GE(host.EventRuns, 1);
    EXPECT_TRUE(RemoveFolderPatiently(dir.Join("mod"), host, {})); // nothing to remove
}

// A file that cannot be removed (made immutable; skipped where that is not permitted): after
// the patience the player is told which file blocks it and may retry or leave the folder.
TEST(DetailsActions, RemovalThatKeepsFailingNamesTheFileAndMayBeLeft) {
    TempDir dir;
    const std::string blocker = dir.WriteFile("mod/jkl/held.jkl", "x");
    if (std::system(("chattr +i '" + blocker + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "files cannot be made immutable here";
    RecordingHost host;
    std::vector<std::string> asked;
    const bool removed = RemoveFolderPatiently(
        dir.Join("mod"), host,
        [&](const std::string& text) {
            asked.push_back(text);
            if (asked.size() == 2) (void)std::system(("chattr -i '" + blocker + "'").c_str());
            return asked.size() < 3;
        },
        std::chrono::milliseconds(100));
    // Asked once (retry), then freed while asked the second time (retry): gone.
    EXPECT_TRUE(removed);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find(blocker), std::string::npos) << asked[0];
    EXPECT_FALSE(fs::exists(dir.Join("mod")));

    // Without a question the folder is left and the player told.
    dir.WriteFile("mod/jkl/held.jkl", "x");
    (void)std::system(("chattr +i '" + blocker + "'").c_str());
    RecordingHost quiet;
    EXPECT_FALSE(RemoveFolderPatiently(dir.Join("mod"), quiet, {}, std::chrono::milliseconds(50)));
    (void)std::system(("chattr -i '" + blocker + "'").c_str());
    ASSERT_EQ(quiet.Messages.size(), 1u);
    EXPECT_NE(quiet.Messages[0].Text.find(blocker), std::string::npos);
    EXPECT_TRUE(fs::exists(blocker));
}

// A level name from the package that would lead out of mod\jkl is refused; nothing starts.
TEST(DetailsActions, PlayOneLevelRefusesALevelNameWithoutAFile) {
    Installed f;
    f.state.ArchiverImage = {};
    const auto target = DetailsTargetOf(f.state, GameKind::JK, 0);
    ASSERT_TRUE(OpenEpisodeDetails(f.state, f.host, *target).Opened);
    OneLevelChoice choice;
    choice.Row = {"..", "Up", 0, 10};
    choice.EpisodeName = "Tour";
    const LaunchResult result = PlayOneLevel(f.state, f.host, *target, choice);
    EXPECT_EQ(result.Outcome, LaunchOutcome::NotStarted);
    ASSERT_EQ(f.host.Messages.size(), 1u);
    EXPECT_NE(f.host.Messages[0].Text.find("names no file"), std::string::npos);
    EXPECT_FALSE(fs::exists(ModFolderPath(f.state) + "/jkl"));
    EXPECT_FALSE(fs::exists(ModFolderPath(f.state) + "/episode.jk"));
    EXPECT_TRUE(fs::exists(ModFolderPath(f.state) + "/tour.gob"));
}

} // namespace
} // namespace gobshelf
