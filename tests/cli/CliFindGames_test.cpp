// gobshelf-cli find-games on generated homes: what it prints, its exit status, and --use and
// --replace writing the desktop program's settings without touching the rest of the file.
#include "app/Settings.h"
#include "cli/CliRun.h"
#include "support/GameInstalls.h"
#include "support/Portability.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::ScopedVariable;
using support::TempDir;
using support::ToolRun;

// Each test runs a copy of the CLI from its own program folder, so the settings file it reads and
// writes sits beside that copy inside the temporary root.
class CliFindGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the home here is laid out as on Linux";
#endif
        fs::create_directories(root.Join("program"));
        fs::create_directories(root.Join("bin"));
        fs::copy_file(GOBSHELF_CLI_EXE, program);
    }

    ToolRun Run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        // PATH holds only root/bin, so the only engine the search can find there is one a test
        // writes.
        return support::RunTool(
            argv, {.WorkingFolder = {}, .Path = root.Join("bin"), .FileSizeLimit = 0});
    }

    // Builds the settings file name the desktop program uses, from a checksum of its identity
    // text, so --use and --replace write the file that program reads.
    std::string SettingsPath() const {
        return root.Join("program/config." + SettingsSuffix(IdentityChecksum(MakeIdentityText(
                                                 {kDesktopProgramName, kDesktopProgramDescription,
                                                  kDesktopDisplayDescription}))));
    }

    TempDir root;
    std::string program = root.Join("program/gobshelf-cli");
    // HOME and XDG_DATA_HOME point into the temporary root, and the wine and engine variables are
    // emptied, so nothing from the real account is found.
    ScopedVariable home{"HOME", root.Join("home")};
    ScopedVariable data{"XDG_DATA_HOME", root.Join("home/.local/share")};
    ScopedVariable prefix{"WINEPREFIX", ""};
    ScopedVariable jkRoot{"OPENJKDF2_ROOT", ""};
    ScopedVariable motsRoot{"OPENJKMOTS_ROOT", ""};
};

TEST_F(CliFindGamesTest, NothingFoundIsSaidAndEndsWithOne) {
    const ToolRun r = Run({"find-games"});
    // Finding no game at all is not a usage error: the status is 1, standard output is empty, and
    // standard error explains why.
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("neither Jedi Knight nor Mysteries of the Sith was found"),
              std::string::npos)
        << r.Err;
}

TEST_F(CliFindGamesTest, PrintsEachInstallAndUseFillsTheSettings) {
    const std::string jk = support::WriteSteamGame(root, "home/.steam/steam", GameKind::JK,
                                                   "Star Wars Jedi Knight", "JediKnight.exe");
    const std::string mots = support::WriteGameFolder(
        root, "home/.wine/drive_c/GOG Games/Star Wars Jedi Knight - Mysteries of the Sith",
        GameKind::MotS, "JKM.EXE");
    const std::string engine = root.WriteFile("bin/openjkdf2", "#!/bin/sh\n");
    fs::permissions(engine, fs::perms::owner_all);
    support::WriteGameResources(root, "home/.local/share/OpenJKDF2/openjkdf2", GameKind::JK);

    ToolRun r = Run({"find-games"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // One line per install: the game, where it was found, whether it is the original game or
    // OpenJKDF2, the executable, and for a wine install the prefix folder.
    EXPECT_EQ(r.Out, "JK\tsteam\toriginal\t" + jk + "\n" + "MotS\twine\toriginal\t" + mots + "\t" +
                         root.Join("home/.wine") + "\n" + "JK\topenjkdf2\topenjkdf2\t" + engine +
                         "\n");

    // A path set stays; an empty one is filled; the rest of the file is kept byte for byte.
    const std::string placements("\x10\x0e\x80\xab\x01\x02\x03\x04", 8);
    // Writes the settings at the name SettingsPath builds. The first line, for the Jedi Knight
    // executable, is empty; the lines for Mysteries of the Sith and the levels folder are set;
    // trailing binary bytes must survive unchanged.
    root.WriteFile("program/config." + SettingsPath().substr(SettingsPath().rfind('.') + 1),
                   "\r\n/my/JKM.EXE\r\n/my/levels\r\n" + placements);
    // --use fills only the empty Jedi Knight line and keeps the Mysteries of the Sith path already
    // set.
    r = Run({"find-games", "--use"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(support::ReadFileBytes(SettingsPath()),
              jk + "\r\n/my/JKM.EXE\r\n/my/levels\r\n" + placements);
    // --replace writes the found Mysteries of the Sith path over the one set before, still keeping
    // the levels line and the trailing bytes.
    r = Run({"find-games", "--replace"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(support::ReadFileBytes(SettingsPath()),
              jk + "\r\n" + mots + "\r\n/my/levels\r\n" + placements);
}

// A wrapper given for a game stands for the program beside it, with a word why.
TEST_F(CliFindGamesTest, AWrapperGivenIsReplacedByTheGamesProgram) {
    const std::string jk = support::WriteGameFolder(root, "gog", GameKind::JK, "JK.EXE");
    const std::string wrapper = root.WriteFile("gog/JKStart.exe", support::FakePeProgram());
    // --print only prints the command line, so the fake wrapper never runs.
    const ToolRun r = Run({"launch", "JK", "--print", "--jk", wrapper});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("JK.EXE\" -debug con"), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find("JKStart.exe only starts the game"), std::string::npos) << r.Err;
}

} // namespace
} // namespace gobshelf
