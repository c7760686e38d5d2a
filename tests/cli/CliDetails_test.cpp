/*
 * Runs gobshelf-cli details as a separate program against a generated pair of game folders and
 * checks its report on one installed episode. The fixture gives each game an executable, a
 * resource container and an episode package. The report shows the file and its episode type, the
 * episode title, each entry that clashes with the game's resources, one line per level and one per
 * text from cogstrings.uni. Lookups ignore letter case; an unknown package ends with status 1 and
 * bad arguments with status 2.
 */
#include "support/GobWriter.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::RunTool;
using support::TempDir;
using support::ToolRun;

// Puts the built program and the details command first, so each case passes only the game, the
// file name and options.
ToolRun Details(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {GOBSHELF_CLI_EXE, "details"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

// Jedi Knight (an executable too short to show the standard limit: the raised one) and
// Mysteries of the Sith (the standard limit), each with a Resource container and an episode.
class CliDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        jk = game.WriteFile("jk/JK.EXE", "MZ");
        std::string motsExe(1866, '\0');
        motsExe[1865] = 'u';
        mots = game.WriteFile("mots/JKM.EXE", motsExe);
        game.WriteFile("jk/Resource/Res1.gob",
                       BuildGob({{"mat\\a.mat", "x"}, {"cog\\b.cog", "x"}}));
        game.WriteFile("mots/resource/Res1.goo", BuildGob({{"mat\\a.mat", "x"}}));

        // Two walkplayer lines and a World things count of 700, which the report's LEVEL line
        // shows as 2 and 700.
        const std::string level1 = "walkplayer _walkplayer type=player\r\n"
                                   "World things 700\r\n"
                                   "0: walkplayer walkplayer 1 2 3\r\n"
                                   "1: walkplayer walkplayer 4 5 6\r\n";
        // TYPE 3 is reported as "Singleplayer & Multiplayer" and TYPE 1 below as "Singleplayer";
        // the escape byte in the title is shown escaped.
        game.WriteFile("jk/Episode/MyLevels.GOB",
                       BuildGob({
                           {"episode.jk", "\"My \x1b Levels\"\r\nTYPE 3\r\n"
                                          "10: 0 1 LEVEL 01start.jkl 0 0 -1 -1\r\n"
                                          "20: 0 1 LEVEL 02end.jkl 0 0 -1 -1\r\n"},
                           {"mat\\a.mat", "x"},
                           {"cog\\b.cog", "x"},
                           {"jkl\\01START.JKL", level1},
                           {"jkl\\02end.jkl", "World things 16000\r\n"},
                           {"jkl\\bonus.jkl", "no thing line\r\n"},
                           {"misc\\cogstrings.uni", "MSGS 3\r\n"
                                                    "\"01START\" 0 \"The Start\"\r\n"
                                                    "\"01start_text_00\" 0 \"^Briefing\"\r\n"
                                                    "\"01start_text_01\" 0 \"Find\tthe key\"\r\n"
                                                    "\"bonus_text_00\" 0 \"Extra\"\r\n"},
                       }));
        game.WriteFile("mots/Episode/other.goo",
                       BuildGob({{"episode.jk", "\"Other\"\r\nTYPE 1\r\n1: LEVEL m.jkl\r\n"},
                                 {"jkl\\m.jkl", "World things 500\r\n"}}));
    }
    TempDir game;
    std::string jk, mots;
};

TEST_F(CliDetailsTest, PrintsTheInstalledEpisode) {
    ToolRun r = Details({"jk", "mylevels.gob", "--jk", jk, "--mots", mots});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // Both mat\a.mat and cog\b.cog also lie in Jedi Knight's Resource/Res1.gob, hence the two
    // CLASH lines. A level with no title entry shows its upper-case file name, as 02END.JKL does.
    EXPECT_EQ(r.Out, "FILE\tMyLevels.GOB - Singleplayer & Multiplayer\n"
                     "EPISODE\tMy \\x1b Levels\n"
                     "CLASH\tmat\\a.mat\n"
                     "CLASH\tcog\\b.cog\n"
                     "LEVEL\t01start.jkl\tThe Start\t2\t700\t16000\n"
                     "LEVEL\t02end.jkl\t02END.JKL\t0\t16000\t-\n"
                     "LEVEL\tbonus.jkl\tBONUS.JKL\t0\t0\t16000\n"
                     "TEXT\t01start.jkl\tH\tBriefing\n"
                     "TEXT\t01start.jkl\tT\tFind\\x09the key\n"
                     "TEXT\tbonus.jkl\tT\tExtra\n");
    EXPECT_EQ(r.Err, "");

    // Game and file name match in any letter case, and a Mysteries of the Sith package needs only
    // --mots.
    r = Details({"MOTS", "OTHER.GOO", "--mots", mots});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "FILE\tother.goo - Singleplayer\n"
                     "EPISODE\tOther\n"
                     "LEVEL\tm.jkl\tM.JKL\t0\t500\t640\n");
}

TEST_F(CliDetailsTest, RefusesWhatItCannotShow) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"jk", "absent.gob", "--jk", jk}, 1},
        {{"mots", "MyLevels.GOB", "--mots", mots}, 1}, // installed for the other game
        {{"jk", "MyLevels.GOB", "--jk", game.Join("none/JK.EXE")}, 1},
        {{"xx", "MyLevels.GOB", "--jk", jk}, 2},
        {{"jk", "MyLevels.GOB", "--mots", mots}, 2}, // the game's executable is missing
        {{"jk", "--jk", jk}, 2},
        {{"jk", "MyLevels.GOB", "extra", "--jk", jk}, 2},
        {{"jk", "MyLevels.GOB", "--jk"}, 2},
        {{"jk", "MyLevels.GOB", "--jk", jk, "--what"}, 2},
    };
    // Lookups that fail end with 1 and argument errors with 2; either way standard output stays
    // empty and the error is one line.
    for (const Case& c : cases) {
        const ToolRun r = Details(c.args);
        EXPECT_EQ(r.Code, c.code) << c.args.size() << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
    // The levels folder is accepted as by the other commands.
    EXPECT_EQ(Details({"jk", "MyLevels.GOB", "--jk", jk, "--levels", game.Path()}).Code, 0);
}

} // namespace
} // namespace gobshelf
