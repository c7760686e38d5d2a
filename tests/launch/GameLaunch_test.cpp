// Starting the games: the command lines as Windows gets them, and whole launches with the real
// archiver and a recording program in place of wine and of a native game.
#include "catalogue/ArchiverTool.h"
#include "core/BusyGuard.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GameInstalls.h"
#include "support/Portability.h"
#include "support/RecordingHost.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::GameRecord;
using support::ReadGameRecord;
using support::ScopedPath;
using support::TempDir;

const std::vector<std::string> kPlainArguments = {"-debug", "con",      "-verbose",
                                                  "2",      "-devmode", "-windowgui"};

// CommandLine quotes only the executable and joins the arguments with single blanks, so a -path
// value must already be free of blanks. GameArguments(nullopt) gives the six plain arguments, and
// a value appends "-path <value>". The unpack line quotes both the rar.exe path and the archive
// path, because each holds a blank, and puts the switches " -o+ e " between them.
TEST(GameLaunch, CommandLinesAsWindowsGetsThem) {
    const std::string Q = "\"";
    const std::string P = "C:\\Program Files\\Gob Shelf", L = "D:\\My Levels";
    GameCommand game;
    game.Executable = "C:\\Games\\Star Wars JK\\JK.EXE";

    game.Arguments = GameArguments(std::nullopt);
    EXPECT_EQ(game.CommandLine(), Q + "C:\\Games\\Star Wars JK\\JK.EXE" + Q +
                                      " -debug con -verbose 2 -devmode -windowgui");

    game.Arguments = GameArguments("C:\\PROGRA~1\\GOBSHE~1\\mod");
    EXPECT_EQ(game.CommandLine(), Q + "C:\\Games\\Star Wars JK\\JK.EXE" + Q +
                                      " -debug con -verbose 2 -devmode -windowgui -path "
                                      "C:\\PROGRA~1\\GOBSHE~1\\mod");

    // Under Wine the game sees its own path on drive Z:.
    game.Executable = "/home/me/games/jk/JK.EXE";
    // With the Wine runner the two views differ. CommandLine shows the executable as Windows sees
    // it, with "/home/me/..." becoming "Z:\home\me\...". Argv is what is actually started: wine
    // first, then the Unix path of the game.
    game.Runner = GameRunner::Wine;
    game.Wine = "/usr/bin/wine";
    game.Arguments = GameArguments("Z:\\tmp\\gobshelf-mod-AbC123\\mod");
    EXPECT_EQ(game.CommandLine(), Q + "Z:\\home\\me\\games\\jk\\JK.EXE" + Q +
                                      " -debug con -verbose 2 -devmode -windowgui -path "
                                      "Z:\\tmp\\gobshelf-mod-AbC123\\mod");
    EXPECT_EQ(game.Argv().front(), "/usr/bin/wine");
    EXPECT_EQ(game.Argv().at(1), "/home/me/games/jk/JK.EXE");

    // The mod's archive is unpacked by the line the install uses.
    EXPECT_EQ(RenderCommandLine(P + "\\rar.exe", UnpackArguments(L + "\\JK\\" + "Mods\\x y.rar")),
              Q + P + "\\rar.exe" + Q + " -o+ e " + Q + L + "\\JK\\Mods\\x y.rar" + Q);
}

// WineDrivePath puts "Z:" before the path and turns every slash into a backslash, so "/" alone
// becomes "Z:\". ModPathValue also drops a trailing slash. When the folder holds a blank, it uses
// the third argument, a link folder, with "\mod" added. For the Direct runner the folder passes
// through unchanged.
TEST(GameLaunch, ModPathNeverHoldsABlankUnderWine) {
#ifdef _WIN32
    // On Windows the test is skipped with kNoWineRunner, so none of the Wine expectations below
    // are checked there.
    GTEST_SKIP() << support::kNoWineRunner;
#endif
    EXPECT_EQ(WineDrivePath("/a/b/mod"), "Z:\\a\\b\\mod");
    EXPECT_EQ(WineDrivePath("/"), "Z:\\");
    EXPECT_EQ(ModPathValue("/opt/gob/mod/", GameRunner::Wine), "Z:\\opt\\gob\\mod");
    // "/opt/Gob Shelf/mod" holds a blank, so the value is built from the link folder instead:
    // "/tmp/gobshelf-mod-x1" plus "\mod" gives "Z:\tmp\gobshelf-mod-x1\mod".
    EXPECT_EQ(ModPathValue("/opt/Gob Shelf/mod", GameRunner::Wine, "/tmp/gobshelf-mod-x1"),
              "Z:\\tmp\\gobshelf-mod-x1\\mod");
    // Without a blank in the folder, the link folder is ignored even when one is given.
    EXPECT_EQ(ModPathValue("/opt/gob/mod", GameRunner::Wine, "/tmp/unused"), "Z:\\opt\\gob\\mod");
    // A native engine takes the folder as it is.
    EXPECT_EQ(ModPathValue("/opt/Gob Shelf/mod", GameRunner::Direct), "/opt/Gob Shelf/mod");
}

// SelectedModRow yields a row only when the parent is the mod category of the game being started.
// The row is the number after the key's letter, so "J10" under JKMOD gives 10 and "M0" under
// MOTSMOD gives 0. The root, a category, a single-player item and the other game's mod all give no
// row.
TEST(GameLaunch, OnlyAModOfTheSameGameIsUsed) {
    struct Case {
        GameKind game;
        std::string key;
        std::optional<std::string> parent;
        std::optional<int> row;
    } cases[] = {
        {GameKind::JK, "JK", std::nullopt, std::nullopt}, // the root
        {GameKind::JK, "JKSP", "JK", std::nullopt},       // a category
        {GameKind::JK, "J3", "JKSP", std::nullopt},       // a single-player item
        {GameKind::JK, "M2", "MOTSMOD", std::nullopt},    // a mod of the other game
        {GameKind::JK, "J10", "JKMOD", 10},               // J10 is row 10
        {GameKind::MotS, "M0", "MOTSMOD", 0},
    };
    // Streaming the key names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(SelectedModRow(c.game, c.key, c.parent), c.row) << c.key;
}

// A game folder with a Windows JK.EXE, a levels folder with a stored mod whose archive holds
// sub-folders, and a recording wine first on PATH.
class LaunchTest : public ::testing::Test {
protected:
    // On Windows the whole fixture is skipped with kNoRecordingGame; elsewhere it is built with
    // the data folder "data".
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << support::kNoRecordingGame;
#endif
        Prepare("data");
    }

    // Prepare takes the data folder's name as a parameter so that tests can rebuild the fixture
    // under a name with a blank. It packs mymod.gob.rar from src, keeping the sub-folders cog/ and
    // mat/deeper/ inside the archive. It then sets JK's catalogue: row 1 is that stored mod, and
    // row 2 names an archive that does not exist.
    void Prepare(const std::string& dataFolder) {
        state.DataFolder = root.Join(dataFolder);
        fs::create_directories(state.DataFolder);
        state.ProgramFolder = state.DataFolder;
        state.ArchiverImage = EmbeddedArchiver();
        state.LevelsFolder = root.Join("levels");
        state.JKExePath = root.WriteFile("games/jk/JK.EXE", support::FakeWindowsProgram());
        // The recording wine lands in bin. A test puts bin on PATH through ScopedPath before it
        // launches.
        support::WriteRecordingProgram(root.Join("bin"), "wine", record);

        root.WriteFile("src/cog/a.cog", "cog");
        root.WriteFile("src/mat/deeper/b.mat", "mat");
        root.WriteFile("src/mymod.gob", "GOB ");
        fs::create_directories(root.Join("levels/JK/Mods"));
        (void)WriteArchiver(state);
        // Because the archiver runs in root/src, the entries are stored under their relative
        // paths, such as "mat/deeper/b.mat", and not as absolute paths.
        const int code = RunArchiver(state, quiet,
                                     {"a", root.Join("levels/JK/Mods/mymod.gob.rar"), "cog/a.cog",
                                      "mat/deeper/b.mat", "mymod.gob"},
                                     root.Join("src"));
        // The archiver is removed before the assertion, because ASSERT_EQ returns on failure and
        // would otherwise leave it behind.
        RemoveArchiver(state);
        ASSERT_EQ(code, 0);
        // Launches pick row 1 (the mod whose archive exists) or row 2 ("Gone", whose archive is
        // missing); row 0 is a plain single-player entry.
        state.Catalogue[0] = {{"1.Escape.rar", "Escape", 1},
                              {"Mods\\mymod.gob.rar", "My Mod", 128},
                              {"Mods\\gone.rar", "Gone", 128}};
    }

    // Record reads back what the recording program wrote to record.txt on its last run.
    GameRecord Record() const {
        return ReadGameRecord(record);
    }

    TempDir root;
    // This initializer calls root.Join, so root must stay declared above record; members are built
    // in declaration order.
    std::string record = root.Join("record.txt");
    AppState state;
    // quiet takes the archiver's output during setup, so host sees only what the launch under test
    // reports.
    support::RecordingHost host, quiet;
};

// With no mod row, wine gets the executable and the six plain arguments, and runs in the game's
// own folder.
TEST_F(LaunchTest, PlainLaunchRunsTheGameThroughWineInItsFolder) {
    const ScopedPath path(root.Join("bin"));
    const LaunchResult result = LaunchGame(state, host, GameKind::JK, std::nullopt);
    EXPECT_EQ(result.Outcome, LaunchOutcome::Ran);
    EXPECT_EQ(result.ExitCode, 0);
    const GameRecord r = Record();
    ASSERT_TRUE(r.Ran);
    // Wine's first argument is the Unix path of JK.EXE, matching Argv().at(1) in the command-line
    // test.
    std::vector<std::string> expected = {state.JKExePath};
    expected.insert(expected.end(), kPlainArguments.begin(), kPlainArguments.end());
    EXPECT_EQ(r.Arguments, expected);
    EXPECT_EQ(r.WorkingFolder, root.Join("games/jk"));
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_FALSE(fs::exists(ModFolderPath(state))); // nothing unpacked for a plain start
    // The busy flag held during the launch is released once the game has exited.
    EXPECT_FALSE(state.Busy);
}

TEST_F(LaunchTest, ModFilesLieFlatInTheEmptiedModFolderWhileTheGameRuns) {
    const ScopedPath path(root.Join("bin"));
    // Left over from an earlier run whose folder could not be removed.
    root.WriteFile("data/mod/stale.gob", "old");

    const LaunchResult result = LaunchGame(state, host, GameKind::JK, 1);
    EXPECT_EQ(result.Outcome, LaunchOutcome::Ran);
    const GameRecord r = Record();
    ASSERT_TRUE(r.Ran);
    // 9 arguments are the executable, the six plain arguments, "-path" and its value.
    ASSERT_EQ(r.Arguments.size(), 9u);
    EXPECT_EQ(r.Arguments[7], "-path");
    EXPECT_EQ(r.Arguments[8], WineDrivePath(root.Join("data/mod")));
    EXPECT_EQ(r.ModFiles, (std::vector<std::string>{"a.cog", "b.mat", "mymod.gob"}));
    EXPECT_TRUE(r.ModFolders.empty());
    // Once the game has exited, the mod folder and the archiver written for unpacking are both
    // removed.
    EXPECT_FALSE(fs::exists(root.Join("data/mod")));
    EXPECT_FALSE(fs::exists(ArchiverPath(state)));
    EXPECT_TRUE(host.Messages.empty());
}

// The fixture is rebuilt under "Gob Shelf data", so the real mod folder holds a blank. The value
// the game gets must still have none: it points through a link in a blank-free folder.
TEST_F(LaunchTest, ProgramFolderWithBlanksReachesTheModWithoutABlank) {
    Prepare("Gob Shelf data");
    const ScopedPath path(root.Join("bin"));

    EXPECT_EQ(LaunchGame(state, host, GameKind::JK, 1).Outcome, LaunchOutcome::Ran);
    const GameRecord r = Record();
    ASSERT_EQ(r.Arguments.size(), 9u);
    const std::string value = r.Arguments[8];
    EXPECT_EQ(value.find(' '), std::string::npos) << value;
    EXPECT_TRUE(value.starts_with("Z:\\")) << value;
    EXPECT_EQ(r.ModFiles, (std::vector<std::string>{"a.cog", "b.mat", "mymod.gob"}));
    // The link and its folder are gone again, and so is the mod folder.
    std::string linkPath = value.substr(2);
    // Dropping "Z:" keeps the leading backslash, so "Z:\tmp\gobshelf-mod-x\mod" becomes
    // "/tmp/gobshelf-mod-x/mod"; its parent is the folder that held the link.
    std::replace(linkPath.begin(), linkPath.end(), '\\', '/');
    EXPECT_FALSE(fs::exists(fs::path(linkPath).parent_path())) << linkPath;
    EXPECT_FALSE(fs::exists(root.Join("Gob Shelf data/mod")));
}

// How today's installs are started: in their Wine prefix, through Steam (or Proton's prefix
// without it), and OpenJKDF2 directly in its data folder with the mod folder relative to it.
TEST_F(LaunchTest, TodaysInstallsStartAsTheyRunThere) {
    // WINEPREFIX is emptied, so a prefix from the test machine's environment cannot reach the
    // cases that expect none.
    const support::ScopedVariable noPrefix("WINEPREFIX", "");
    const std::string lib = root.Join("lib");
    const std::string steamGame = support::WriteSteamGame(
        root, "lib", GameKind::JK, "Star Wars Jedi Knight", "JediKnight.exe");
    // The win.ini under compatdata/32380/pfx marks a Proton prefix for the app number that the
    // Steam case passes to -applaunch.
    root.WriteFile("lib/steamapps/compatdata/32380/pfx/drive_c/windows/win.ini", "");
    // The game lies under pfx/drive_c, so the first case expects root/pfx as its Wine prefix.
    const std::string inPrefix =
        support::WriteGameFolder(root, "pfx/drive_c/GOG Games/JK", GameKind::JK, "JK.EXE");
    support::WriteGameResources(root, "jkdata", GameKind::JK);
    support::WriteGameResources(root, "motsdata", GameKind::MotS);
    const std::string engine =
        support::WriteRecordingProgram(root.Join("engine"), "openjkdf2", record);
    // OPENJKDF2_ROOT and OPENJKMOTS_ROOT point at the resource folders. The engine cases expect
    // these folders as their working folders.
    const support::ScopedVariable jkRoot("OPENJKDF2_ROOT", root.Join("jkdata"));
    const support::ScopedVariable motsRoot("OPENJKMOTS_ROOT", root.Join("motsdata"));
    support::WriteRecordingProgram(root.Join("steambin"), "steam", record);
    // MotS gets the same mod archive, so row 1 of its catalogue, copied from JK's at each case,
    // unpacks too.
    fs::create_directories(root.Join("levels/MotS/Mods"));
    fs::copy_file(root.Join("levels/JK/Mods/mymod.gob.rar"),
                  root.Join("levels/MotS/Mods/mymod.gob.rar"));

    struct Case {
        const char* name;
        GameKind game;
        std::string exe;
        std::string pathFolders;          // put first on PATH
        std::vector<std::string> leading; // the arguments before -debug
        std::string workingFolder;
        std::string prefix;
        // When set, the case expects "../data/mod": the path from the working folder (jkdata or
        // motsdata) to the data folder's mod folder, both lying under root.
        bool relativeModPath = false;
        std::vector<std::string> trailing = {}; // after the mod path
    };
    const std::vector<Case> cases = {
        {"a game inside a Wine prefix",
         GameKind::JK,
         inPrefix,
         root.Join("bin"),
         {inPrefix},
         root.Join("pfx/drive_c/GOG Games/JK"),
         root.Join("pfx")},
        {"Steam's game with steam on PATH",
         GameKind::JK,
         steamGame,
         root.Join("steambin") + support::kPathListSeparator + root.Join("bin"),
         {"-applaunch", "32380"},
         root.Join("data"),
         ""},
        {"Steam's game without steam: Proton's prefix",
         GameKind::JK,
         steamGame,
         root.Join("bin"),
         {steamGame},
         root.Join("lib/steamapps/common/Star Wars Jedi Knight"),
         lib + "/steamapps/compatdata/32380/pfx"},
        {"OpenJKDF2 for Jedi Knight",
         GameKind::JK,
         engine,
         root.Join("bin"),
         {},
         root.Join("jkdata"),
         "",
         true},
        {"OpenJKDF2 for Mysteries of the Sith",
         GameKind::MotS,
         engine,
         root.Join("bin"),
         {},
         root.Join("motsdata"),
         "",
         true,
         {"-motsCompat"}},
    };
    for (const Case& c : cases) {
        // Each case's record and its ".mod" companion from the previous case are removed, so the
        // checks read only this case's run.
        fs::remove(record);
        fs::remove_all(record + ".mod");
        // Both executable paths are set, so the case's program is used whichever game it starts.
        state.JKExePath = state.MotSExePath = c.exe;
        const support::ScopedPath path(c.pathFolders);
        // JK's rows are copied to the case's game, so mod row 1 exists for MotS as well.
        state.Catalogue[GameIndex(c.game)] = state.Catalogue[0];
        EXPECT_EQ(LaunchGame(state, host, c.game, 1).Outcome, LaunchOutcome::Ran) << c.name;
        const GameRecord r = Record();
        ASSERT_TRUE(r.Ran) << c.name;
        // The steam stand-in runs in our own folder: Steam starts the game where it lies.
        if (c.leading.empty() || c.leading.front() != "-applaunch") {
            EXPECT_EQ(r.WorkingFolder, c.workingFolder) << c.name;
        }
        EXPECT_EQ(r.WinePrefix, c.prefix) << c.name;
        std::vector<std::string> expected = c.leading;
        expected.insert(expected.end(), kPlainArguments.begin(), kPlainArguments.end());
        expected.push_back("-path");
        // ASSERT_GT guarantees that an argument follows "-path" before it is read at index
        // expected.size().
        ASSERT_GT(r.Arguments.size(), expected.size()) << c.name;
        // The mod path is the argument right after "-path"; the trailing arguments follow it.
        const std::string modPath = r.Arguments[expected.size()];
        EXPECT_EQ(
            std::vector<std::string>(r.Arguments.begin(),
                                     r.Arguments.begin() + static_cast<long>(expected.size())),
            expected)
            << c.name;
        EXPECT_EQ(
            std::vector<std::string>(r.Arguments.begin() + static_cast<long>(expected.size()) + 1,
                                     r.Arguments.end()),
            c.trailing)
            << c.name;
        // Only the OpenJKDF2 cases take the relative path; the Wine and Steam runs all get a "Z:\"
        // value.
        if (c.relativeModPath) {
            EXPECT_EQ(modPath, "../data/mod") << c.name;
        } else {
            EXPECT_TRUE(modPath.starts_with("Z:\\")) << c.name << ": " << modPath;
        }
        // Wherever the value points, the game finds the mod's files there.
        EXPECT_EQ(r.ModFiles, (std::vector<std::string>{"a.cog", "b.mat", "mymod.gob"})) << c.name;
    }
}

// OpenJKDF2 is started directly, with no leading executable argument, so "-path" sits at index 6.
// 14 arguments are the six plain ones, "-path", its value and the six words that start the level.
TEST_F(LaunchTest, OpenJkdf2GetsAShortBlankFreeModPathAndStartsIntoTheLevel) {
    Prepare("Gob Shelf data");
    support::WriteGameResources(root, "jkdata", GameKind::JK);
    const support::ScopedVariable jkRoot("OPENJKDF2_ROOT", root.Join("jkdata"));
    state.JKExePath = support::WriteRecordingProgram(root.Join("engine"), "openjkdf2-64", record);
    // The mod folder is prepared by hand with a jkl sub-folder, and the record shows the engine
    // finds that folder as it was made.
    ASSERT_TRUE(platform::MakeFolder(ModFolderPath(state)));
    root.WriteFile("Gob Shelf data/mod/jkl/01a.jkl", "level");

    const LevelStart start{"MYEP", "01a.jkl"};
    EXPECT_EQ(RunGame(state, host, GameKind::JK, true, start).Outcome, LaunchOutcome::Ran);
    const GameRecord r = Record();
    ASSERT_EQ(r.Arguments.size(), 14u);
    EXPECT_EQ(r.Arguments[6], "-path");
    const std::string value = r.Arguments[7];
    EXPECT_EQ(value.find(' '), std::string::npos) << value;
    EXPECT_FALSE(value.starts_with("/")) << value;
    EXPECT_EQ(r.ModFolders, std::vector<std::string>{"jkl"});
    EXPECT_EQ(
        std::vector<std::string>(r.Arguments.begin() + 8, r.Arguments.end()),
        (std::vector<std::string>{"-autostart", "-sp", "-episode", "MYEP", "-map", "01a.jkl"}));

    // Names the engine would cut short: it shows its menu instead.
    for (const LevelStart& cut : {LevelStart{"MY.EP", "01a.jkl"}, LevelStart{"MYEP", "a.b.jkl"},
                                  LevelStart{std::string(32, 'e'), "01a.jkl"}}) {
        // A level start with a dotted or overlong name and no mod row gives exactly the plain
        // arguments: no -path and no -autostart.
        const GameCommand command = MakeGameCommand(state, GameKind::JK, std::nullopt, cut);
        EXPECT_EQ(command.Arguments, kPlainArguments) << cut.Episode << " " << cut.Level;
    }
}

// No PATH change is needed here: the recording "jk" is not a Windows program, so it runs without
// wine. It gets the six plain arguments, then "-path" and the Unix mod folder, 8 in all, and runs
// in its own folder.
TEST_F(LaunchTest, NativeEngineRunsDirectlyWithThePlainPath) {
    state.JKExePath = support::WriteRecordingProgram(root.Join("games/native"), "jk", record);
    const LaunchResult result = LaunchGame(state, host, GameKind::JK, 1);
    EXPECT_EQ(result.Outcome, LaunchOutcome::Ran);
    const GameRecord r = Record();
    ASSERT_EQ(r.Arguments.size(), 8u);
    EXPECT_EQ(r.Arguments[0], "-debug");
    EXPECT_EQ(r.Arguments[7], root.Join("data/mod"));
    EXPECT_EQ(r.WorkingFolder, root.Join("games/native"));
    EXPECT_EQ(r.ModFiles, (std::vector<std::string>{"a.cog", "b.mat", "mymod.gob"}));
}

// Mode::Only leaves PATH holding just an empty folder, so wine cannot be found. With and without a
// mod, exactly one message names "wine", and no mod folder or archiver is created, so the check
// comes before any unpacking.
TEST_F(LaunchTest, MissingWineIsToldOnceAndNothingStarts) {
    fs::create_directories(root.Join("empty"));
    const ScopedPath path(root.Join("empty"), ScopedPath::Mode::Only);
    for (std::optional<int> mod : {std::optional<int>(), std::optional<int>(1)}) {
        host.Messages.clear();
        EXPECT_EQ(LaunchGame(state, host, GameKind::JK, mod).Outcome, LaunchOutcome::NotStarted);
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_NE(host.Messages[0].Text.find("\"wine\""), std::string::npos);
        EXPECT_FALSE(fs::exists(ModFolderPath(state)));
        EXPECT_FALSE(fs::exists(ArchiverPath(state)));
    }
    EXPECT_FALSE(Record().Ran);
}

// Row 2's archive, Mods\gone.rar, was never written. The launch reports ModFailed in one message
// naming the mod and the game, and removes even the stale mod folder.
TEST_F(LaunchTest, ModThatCannotBeUnpackedStartsNothing) {
    const ScopedPath path(root.Join("bin"));
    root.WriteFile("data/mod/stale.gob", "old");
    const LaunchResult result = LaunchGame(state, host, GameKind::JK, 2); // its archive is gone
    EXPECT_EQ(result.Outcome, LaunchOutcome::ModFailed);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].Text.find("\"Gone\" could not be unpacked"), std::string::npos)
        << host.Messages[0].Text;
    EXPECT_NE(host.Messages[0].Text.find("Jedi Knight was not started"), std::string::npos);
    EXPECT_FALSE(Record().Ran);
    EXPECT_FALSE(fs::exists(root.Join("data/mod")));
}

// The guard held here makes the launch refuse before it unpacks or starts anything.
TEST_F(LaunchTest, RefusedWhileAnotherOperationRuns) {
    const ScopedPath path(root.Join("bin"));
    const BusyGuard other(state);
    EXPECT_EQ(LaunchGame(state, host, GameKind::JK, 1).Outcome, LaunchOutcome::Refused);
    EXPECT_FALSE(Record().Ran);
    EXPECT_FALSE(fs::exists(ModFolderPath(state)));
    // Busy stays true afterwards, because the flag belongs to the guard still in scope.
    EXPECT_TRUE(state.Busy); // still the other operation's
}

// Waiting for the archiver and the game lets events run, and a data-changing handler that runs
// meanwhile is refused.
TEST_F(LaunchTest, WaitingKeepsEventsRunningAndHoldsTheGuard) {
    // A game that takes a moment.
    root.WriteFile("slow/wine", "#!/bin/sh\nsleep 0.3\n");
    // owner_all makes the script executable, so PATH lookup can run it.
    fs::permissions(root.Join("slow/wine"), fs::perms::owner_all);
    const ScopedPath path(root.Join("slow"));
    int busyWhileWaiting = 0, runs = 0;
    // The host calls OnEvents while the launch waits. Each call tries to take a second guard,
    // which fails because the launch already holds the flag.
    host.OnEvents = [&] {
        ++runs;
        const BusyGuard second(state);
        if (!second) ++busyWhileWaiting;
    };
    EXPECT_EQ(LaunchGame(state, host, GameKind::JK, 1).Outcome, LaunchOutcome::Ran);
    EXPECT_GT(runs, 0);
    // Every event run while waiting was refused, not merely some of them.
    EXPECT_EQ(busyWhileWaiting, runs);
    EXPECT_FALSE(state.Busy);
}

} // namespace
} // namespace gobshelf
