// gobshelf-cli play and play-level, end to end: a refresh files a mod, an episode is installed
// beside Jedi Knight, and a recording wine stands in for the game and keeps what the mod
// folder held while it ran.
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/Portability.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::RunCliInProcess;
using support::ScopedPath;
using support::TempDir;
using support::ToolRun;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Only the second line begins with "World things"; the third holds the same words after two
// spaces, and the last line has no line end.
const std::string kLevel = "walkplayer _walkplayer type=player\r\n"
                           "World things 700\r\n"
                           "  World things 700\r\n"
                           "0: walkplayer walkplayer 1 2 3\r\n"
                           "end";

class CliPlayTest : public ::testing::Test {
protected:
    // Skipped on Windows. Otherwise it installs Tour.gob beside JK.EXE and puts mymod.gob in the
    // levels folder. It writes a program named wine into bin that records its run into record.txt,
    // and refreshes so the mod is filed as Mods\mymod.gob.rar.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << support::kNoRecordingGame;
#endif
        exe = root.WriteFile("games/jk/JK.EXE", support::FakeWindowsProgram());
        root.WriteFile("games/jk/Episode/Tour.gob", tour);
        root.WriteFile("levels/mymod.gob", support::BuildGob({{"cog\\a.cog", "cog"}}));
        support::WriteRecordingProgram(root.Join("bin"), "wine", record);
        const ToolRun r = Run({"refresh"});
        ASSERT_EQ(r.Code, 0) << r.Err;
    }

    // args is taken by value so the levels folder and JK.EXE can be appended to every command.
    ToolRun Run(std::vector<std::string> args) const {
        args.insert(args.end(), {"--levels", root.Join("levels"), "--jk", exe});
        return RunCliInProcess(args);
    }
    // Reads a file from the copy of the mod folder that the recording program kept while the game
    // ran.
    std::string Seen(const std::string& name) const {
        return support::ReadFileBytes(support::ModFolderCopy(record) + "/" + name);
    }

    // record is built from root, so root must stay declared before it.
    TempDir root;
    std::string exe;
    std::string record = root.Join("record.txt");
    const std::string tour =
        support::BuildGob({{"episode.jk", "\" The Tour \"\r\nTYPE 1\r\n"
                                          "10: 0 1 LEVEL 01one.jkl 0 0 -1 -1\r\n"
                                          "20: 0 1 LEVEL 02empty.jkl 0 0 -1 -1\r\n"},
                           {"jkl\\02empty.jkl", "World things 10\r\n"},
                           // Last, so that its last line, without a line end, ends the package.
                           {"jkl\\01one.jkl", kLevel}});
};

TEST_F(CliPlayTest, PlayLevelRaisedWritesTheCutLevelAndTheOneLevelEpisode) {
    // ScopedPath puts bin on the search path so the recording wine is the one run.
    const ScopedPath path(root.Join("bin"));
    const ToolRun r = Run({"play-level", "JK", "tour.GOB", "01ONE.jkl", "--raise"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const support::GameRecord game = support::ReadGameRecord(record);
    ASSERT_TRUE(game.Ran);
    // Of the nine arguments, the last two are -path and a Windows path ending in \mod, whose
    // folder holds Tour.gob, episode.jk and a jkl folder.
    ASSERT_EQ(game.Arguments.size(), 9u);
    EXPECT_EQ(game.Arguments[7], "-path");
    EXPECT_TRUE(game.Arguments[8].ends_with("\\mod")) << game.Arguments[8];
    EXPECT_EQ(game.ModFiles, (std::vector<std::string>{"Tour.gob", "episode.jk"}));
    EXPECT_EQ(game.ModFolders, std::vector<std::string>{"jkl"});
    // The executable supports the raised limit; only the line that begins with the words is
    // rewritten, and the last line gains its line end.
    EXPECT_EQ(Seen("jkl/01one.jkl"), "walkplayer _walkplayer type=player\r\n"
                                     "World things 16000\r\n"
                                     "  World things 700\r\n"
                                     "0: walkplayer walkplayer 1 2 3\r\n"
                                     "end\r\n");
    // The episode is rewritten with its title trimmed of spaces, TYPE 9, SEQ 1 and only the line
    // of level 10.
    EXPECT_EQ(Seen("episode.jk"), "\"The Tour\"\r\n\r\nTYPE 9\r\n\r\nSEQ 1\r\n\r\n"
                                  "10: 0 1 LEVEL 01one.jkl 0 0 -1 -1\r\n\r\nend\r\n");
    // The installed Tour.gob must be left byte for byte as it was.
    EXPECT_EQ(support::ReadFileBytes(root.Join("games/jk/Episode/Tour.gob")), tour);
    // The mod folder the game was given is gone afterwards.
    std::string modFolder = game.Arguments[8].substr(2);
    std::replace(modFolder.begin(), modFolder.end(), '\\', '/');
    EXPECT_FALSE(fs::exists(modFolder)) << modFolder;
}

TEST_F(CliPlayTest, PlayLevelWithoutRaiseCopiesTheLevelUnchanged) {
    const ScopedPath path(root.Join("bin"));
    const ToolRun r = Run({"play-level", "JK", "Tour.gob", "01one.jkl"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Without --raise, the level only gains the missing final CRLF.
    EXPECT_EQ(Seen("jkl/01one.jkl"), kLevel + "\r\n");
}

TEST_F(CliPlayTest, PlayWithAModOfTheSameGame) {
    const ScopedPath path(root.Join("bin"));
    // "jk" and "TOUR.GOB" match the game and Tour.gob in any case; the mod's gob is unpacked
    // beside the episode, and the game runs in its own folder.
    const ToolRun r = Run({"play", "jk", "TOUR.GOB", "--mod", "Mods\\mymod.gob.rar"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const support::GameRecord game = support::ReadGameRecord(record);
    ASSERT_TRUE(game.Ran);
    EXPECT_EQ(game.ModFiles, (std::vector<std::string>{"Tour.gob", "mymod.gob"}));
    EXPECT_TRUE(game.ModFolders.empty());
    EXPECT_EQ(Seen("Tour.gob"), tour);
    EXPECT_EQ(game.WorkingFolder, root.Join("games/jk"));
}

TEST_F(CliPlayTest, PrintStartsNothing) {
    const ScopedPath path(root.Join("bin"));
    const ToolRun r = Run({"play-level", "JK", "Tour.gob", "01one.jkl", "--print"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // --print writes the CMDLINE and CWD lines instead of starting anything, so record.txt must
    // not exist afterwards.
    EXPECT_TRUE(r.Out.starts_with("CMDLINE\t\"Z:")) << r.Out;
    EXPECT_TRUE(Has(r.Out, " -windowgui -path Z:\\")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "\nCWD\t" + root.Join("games/jk/") + "\n")) << r.Out;
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(CliPlayTest, RefusalsAndFailures) {
    const ScopedPath path(root.Join("bin"));
    // Each case gives the arguments, the expected exit code and a part of the error message;
    // SCOPED_TRACE names each case by its last argument.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string said;
    } cases[] = {
        {{"play-level", "JK", "Tour.gob", "02empty.jkl"}, 2, "02empty.jkl has no player start"},
        {{"play-level", "JK", "Tour.gob", "03none.jkl"}, 2, "03none.jkl is not a level"},
        {{"play-level", "JK", "Tour.gob"}, 2, "too few arguments"},
        {{"play", "JK", "gone.gob"}, 2, "no episode called \"gone.gob\""},
        {{"play", "MotS", "Tour.gob"}, 2, "no executable for Mysteries of the Sith"},
        {{"play", "JK", "Tour.gob", "--mod", "9.None.rar"}, 2, "no package \"9.None.rar\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolRun r = Run(c.args);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_TRUE(Has(r.Err, c.said)) << r.Err;
    }
    EXPECT_FALSE(fs::exists(record));

    // The mod's archive is gone: nothing is started.
    fs::remove(root.Join("levels/JK/Mods/mymod.gob.rar"));
    // With the mod's archive removed after the refresh, play cannot unpack it and exits 1 before
    // any game is started.
    const ToolRun r = Run({"play", "JK", "Tour.gob", "--mod", "Mods\\mymod.gob.rar"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "could not be unpacked")) << r.Err;
    EXPECT_FALSE(fs::exists(record));
}

} // namespace
} // namespace gobshelf
