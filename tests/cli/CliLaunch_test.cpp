// gobshelf-cli install, uninstall and launch, with the real archiver and a recording wine, and
// the paths taken from the desktop program's settings file.
#include "app/Settings.h"
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/Portability.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::RunCliInProcess;
using support::ScopedPath;
using support::TempDir;
using support::ToolRun;

// The level file holds the title, so packages with different titles differ in bytes and an
// installed copy can be compared with its source.
std::string Package(std::string_view title, std::string_view type) {
    return support::BuildGob(
        {{"episode.jk", support::EpisodeJk(title, type)}, {"jkl\\level.jkl", std::string(title)}});
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A levels folder holding one single-player package and one mod, filed by a refresh, and
// Jedi Knight with an "Episode" folder.
class CliLaunchTest : public ::testing::Test {
protected:
    // A refresh runs once so the single-player package and the mod are in the catalogue under the
    // names the tests use; the assertions stop the test if filing fails.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << support::kNoRecordingGame;
#endif
        exe = root.WriteFile("games/jk/JK.EXE", support::FakeWindowsProgram());
        fs::create_directories(root.Join("games/jk/Episode"));
        root.WriteFile("levels/escape.gob", escape);
        root.WriteFile("levels/mymod.gob", support::BuildGob({{"cog\\a.cog", "cog"}}));
        // The recording wine is found only while a test puts bin on PATH; what it was started with
        // goes to record.
        support::WriteRecordingProgram(root.Join("bin"), "wine", record);
        const ToolRun r = Run({"refresh"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        ASSERT_EQ(r.Out, "JK\tsingle\t1.Escape.rar\tEscape\t1\n"
                         "JK\tmod\tMods\\mymod.gob.rar\tmymod.gob\t128\n");
    }

    // Appends --levels every time and --jk unless withExe is false, so each case gives only the
    // command and its own arguments.
    ToolRun Run(std::vector<std::string> args, bool withExe = true) const {
        args.insert(args.end(), {"--levels", root.Join("levels")});
        if (withExe) args.insert(args.end(), {"--jk", exe});
        return RunCliInProcess(args);
    }
    std::string Episode(std::string_view name) const {
        return root.Join("games/jk/Episode/" + std::string(name));
    }

    TempDir root;
    std::string exe;
    std::string record = root.Join("record.txt");
    const std::string escape = Package("Escape", "1");
};

TEST_F(CliLaunchTest, InstallUninstallAndLaunchWithAMod) {
    // Package names match in any letter case. Install prints the catalogue and an INSTALLED line
    // and puts the package bytes unchanged into Episode.
    ToolRun r = Run({"install", "jk", "1.escape.RAR"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "JK\tsingle\t1.Escape.rar\tEscape\t1\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "INSTALLED\tJK\tescape.gob\tEscape\n")) << r.Out;
    EXPECT_EQ(support::ReadFileBytes(Episode("escape.gob")), escape);

    // The player changed the installed file: it is kept unless --overwrite is given.
    root.WriteFile("games/jk/Episode/escape.gob", "changed");
    // The installed file no longer matches the package, so install refuses with status 1 and names
    // both the file and the --overwrite option.
    r = Run({"install", "JK", "1.Escape.rar"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, Episode("escape.gob"))) << r.Err;
    EXPECT_TRUE(Has(r.Err, "--overwrite")) << r.Err;
    EXPECT_EQ(support::ReadFileBytes(Episode("escape.gob")), "changed");
    r = Run({"install", "JK", "1.Escape.rar", "--overwrite"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(support::ReadFileBytes(Episode("escape.gob")), escape);

    // Uninstall takes the installed file name in any case, removes it from Episode and prints the
    // catalogue.
    r = Run({"uninstall", "JK", "ESCAPE.GOB"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "JK\tsingle\t1.Escape.rar\tEscape\t1\n"
                     "JK\tmod\tMods\\mymod.gob.rar\tmymod.gob\t128\n");
    EXPECT_FALSE(fs::exists(Episode("escape.gob")));

    const ScopedPath path(root.Join("bin"));
    // The mod may be named with forward slashes and in any letter case.
    r = Run({"launch", "JK", "--mod", "mods/MYMOD.GOB.rar"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    const support::GameRecord game = support::ReadGameRecord(record);
    ASSERT_TRUE(game.Ran);
    // Nine arguments: the executable, six fixed options (-debug, con, -verbose, 2, -devmode,
    // -windowgui), then -path and a Z: path to the folder the mod was unpacked into, which holds
    // only mymod.gob.
    ASSERT_EQ(game.Arguments.size(), 9u);
    EXPECT_EQ(game.Arguments[0], exe);
    EXPECT_EQ(game.Arguments[7], "-path");
    EXPECT_TRUE(game.Arguments[8].starts_with("Z:\\")) << game.Arguments[8];
    EXPECT_EQ(game.ModFiles, std::vector<std::string>{"mymod.gob"});
    // The game runs from its own folder, not from the levels folder.
    EXPECT_EQ(game.WorkingFolder, root.Join("games/jk"));
}

TEST_F(CliLaunchTest, PrintShowsTheCommandLineAndStartsNothing) {
    const ScopedPath path(root.Join("bin"));
    // The executable as wine sees it: an absolute path such as /t/games/jk/JK.EXE is written
    // Z:\t\games\jk\JK.EXE.
    std::string winExe = "Z:" + exe;
    std::replace(winExe.begin(), winExe.end(), '/', '\\');
    ToolRun r = Run({"launch", "JK", "--print"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // Three lines: the command line, the working folder and the runner.
    EXPECT_EQ(r.Out, "CMDLINE\t\"" + winExe + "\" -debug con -verbose 2 -devmode -windowgui\n" +
                         "CWD\t" + root.Join("games/jk/") + "\nRUNNER\twine\n");

    r = Run({"launch", "JK", "--print", "--mod", "Mods\\mymod.gob.rar"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    const std::string start =
        "CMDLINE\t\"" + winExe + "\" -debug con -verbose 2 -devmode -windowgui -path Z:\\";
    EXPECT_TRUE(r.Out.starts_with(start)) << r.Out;
    // The -path value ends in a folder named mod.
    EXPECT_TRUE(Has(r.Out, "\\mod\nCWD\t")) << r.Out;
    // With no record file, the recording wine never ran.
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(CliLaunchTest, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        bool withExe;
        std::string said;
    } cases[] = {
        {{"install", "JK", "Mods\\mymod.gob.rar"},
         true,
         "mods are not installed; start the game with launch --mod"},
        {{"install", "JK", "9.Nothing.rar"}, true, "no package \"9.Nothing.rar\""},
        {{"install", "MotS", "1.Escape.rar"}, true, "no package"},
        {{"install", "JK", "1.Escape.rar"}, false, "no executable for Jedi Knight"},
        {{"install", "Quake", "1.Escape.rar"}, true, "is no game"},
        {{"install", "JK"}, true, "too few arguments"},
        {{"uninstall", "JK", "escape.gob"}, true, "no episode called \"escape.gob\""},
        {{"launch", "JK", "--mod", "1.Escape.rar"}, true, "is not a mod of Jedi Knight"},
        {{"launch", "MotS"}, true, "no executable for Mysteries of the Sith"},
        {{"launch", "JK", "--mod", ""}, true, "--mod needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolRun r = Run(c.args, c.withExe);
        // Every case is a usage error, including a mod given to install, a package of the other
        // game and an empty --mod: status 2, nothing on standard output.
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Has(r.Err, c.said)) << r.Err;
    }
}

TEST_F(CliLaunchTest, LaunchThatCannotStartEndsWithOne) {
    fs::create_directories(root.Join("empty"));
    {
        // PATH holds only an empty folder, so wine cannot be found; the status is 1 and the
        // runner's name appears in quotes.
        const ScopedPath path(root.Join("empty"), ScopedPath::Mode::Only);
        const ToolRun r = Run({"launch", "JK"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(Has(r.Err, "\"wine\"")) << r.Err;
    }
    const ScopedPath path(root.Join("bin"));
    // With the mod archive gone, unpacking fails before wine would start, so no record is written.
    fs::remove(root.Join("levels/JK/Mods/mymod.gob.rar"));
    const ToolRun r = Run({"launch", "JK", "--mod", "Mods\\mymod.gob.rar"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "could not be unpacked")) << r.Err;
    EXPECT_FALSE(fs::exists(record));
}

// The copy back into the levels folder fails (the program may write no file this long): the
// package stays installed.
TEST_F(CliLaunchTest, UninstallWhoseCopyFailsKeepsThePackageInstalled) {
    const std::string big = support::BuildGob({{"episode.jk", support::EpisodeJk("Big", "1")},
                                               {"jkl\\big.jkl", std::string(200000, 'x')}});
    root.WriteFile("games/jk/Episode/big.gob", big);
    // Runs as a separate program because the file size limit is set on that child process. 100000
    // bytes is below the package's size of over 200000, so the copy back into the levels folder
    // cannot be written.
    const ToolRun r = support::RunTool({GOBSHELF_CLI_EXE, "uninstall", "JK", "big.gob", "--levels",
                                        root.Join("levels"), "--jk", exe},
                                       {.WorkingFolder = {}, .Path = {}, .FileSizeLimit = 100000});
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_TRUE(Has(r.Err, "could not be copied")) << r.Err;
    EXPECT_TRUE(Has(r.Err, "still installed")) << r.Err;
    EXPECT_EQ(support::ReadFileBytes(Episode("big.gob")), big);
    // The installed file is not removed, and no copy is left in the levels folder.
    EXPECT_FALSE(fs::exists(root.Join("levels/big.gob")));
}

// Set up once in the desktop program, the commands need no paths.
TEST(CliSettings, PathsComeFromTheDesktopProgramsSettings) {
    TempDir root;
    // The copy gets its own program folder, so the settings file written beside it is the one it
    // reads.
    const std::string program = root.Join("program/gobshelf-cli") + support::kProgramSuffix;
    fs::create_directories(root.Join("program"));
    fs::copy_file(GOBSHELF_CLI_EXE, program);
    const std::string exe = root.WriteFile("games/jk/JK.EXE", support::FakeWindowsProgram());
    root.WriteFile("levels/escape.gob", Package("Escape", "1"));

    const std::string suffix = SettingsSuffix(IdentityChecksum(MakeIdentityText(
        {kDesktopProgramName, kDesktopProgramDescription, kDesktopDisplayDescription})));
    SettingsValues values;
    values.JKExePath = exe;
    values.LevelsFolder = root.Join("levels");
    // The settings name only the Jedi Knight executable and the levels folder; each command below
    // finds both there.
    root.WriteFile("program/config." + suffix, FormatSettings(values, {1024, 768}));

    ToolRun r = support::RunTool({program, "refresh"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "JK\tsingle\t1.Escape.rar\tEscape\t1\n");
    r = support::RunTool({program, "list"});
    EXPECT_EQ(r.Out, "JK\tsingle\t1.Escape.rar\tEscape\t1\n");
    r = support::RunTool({program, "launch", "jk", "--print"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "JK.EXE\" -debug con")) << r.Out;
    // A path on the command line wins over the settings.
    r = support::RunTool({program, "list", "--levels", root.Join("games")});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "");

    fs::remove(root.Join("program/config." + suffix));
    r = support::RunTool({program, "list"});
    // With no settings and no --levels, list is a usage error that names the option.
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, "--levels DIR")) << r.Err;
}

} // namespace
} // namespace gobshelf
