/*
 * Tests UpdateMainWindowState, which derives the main window's enabled flags, tooltips, marks and
 * path colours from a CatalogueState and a MainWindowInputs, and records the chosen package and
 * episode rows in a SelectionState. The controls and selection are passed back in on every call.
 * Each test therefore runs updates in sequence and checks what carries over from the previous pass
 * when an input is empty. CheckMainWindowPaths fills the inputs' path flags from a ShellState, and
 * the last test runs it before each update.
 */
#include "app/MainWindowState.h"

#include "platform/Platform.h"
#include "support/TempDir.h"

#include "support/TreeNodes.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::Node;

// Two packages per game. Node keys such as J0 or M1 pick a row by game letter and index. JK row
// 0's name has surrounding spaces, which the first test's tooltip shows trimmed to "Dark Mod".
CatalogueState Catalogue() {
    CatalogueState c;
    c.Catalogue[0] = {{"Mods\\dark.gob.rar", "  Dark Mod  ", 128}, {"1.One.rar", "One", 1}};
    c.Catalogue[1] = {{"2.Arena.rar", "Arena", 2}, {"Mods\\sith.goo.rar", "Sith Mod", 129}};
    c.InstalledEpisodes[0] = {{"a.gob", "A"}, {"b.gob", "B"}};
    c.InstalledEpisodes[1] = {{"c.goo", "C"}};
    return c;
}

MainWindowInputs BothExecutables() {
    MainWindowInputs in;
    in.JKExeExists = in.MotSExeExists = in.LevelsFolderExists = true;
    return in;
}

// One update after another, as the window makes them: each step changes the package selection
// and checks what the rules leave.
TEST(MainWindowState, PackageSelectionsSetExtractNotesTipsMarksAndModRow) {
    const CatalogueState catalogue = Catalogue();
    const std::string jkMod = "This will launch Jedi Knight with the Dark Mod mod.";
    const std::string motsMod = "This will launch Mysteries of the Sith with the Sith Mod mod.";
    struct Step {
        const char* what;
        std::optional<TreeNodeId> package;
        bool extract;
        bool notes;
        std::string jkTip;
        bool jkMarked;
        std::string motsTip;
        bool motsMarked;
        int modRow;
    } steps[] = {
        {"JK mod", Node("J0", "JKMOD"), false, true, jkMod, true, kLaunchMotSTip, false, 0},
        {"JK single player", Node("J1", "JKSP"), true, true, kLaunchJKTip, false, kLaunchMotSTip,
         false, 0},
        {"MotS mod", Node("M1", "MOTSMOD"), false, true, kLaunchJKTip, false, motsMod, true, 1},
        {"no selection keeps all", std::nullopt, false, true, kLaunchJKTip, false, motsMod, true,
         1},
        {"root", Node("MOTS", nullptr), false, false, kLaunchJKRootTip, false, kLaunchMotSTip,
         false, 1},
        {"JK mod again", Node("J0", "JKMOD"), false, true, jkMod, true, kLaunchMotSTip, false, 0},
        {"category", Node("JKMOD", "JK"), false, false, kLaunchJKTip, false, kLaunchMotSTip, false,
         0},
        {"MotS multiplayer", Node("M0", "MOTSMP"), true, true, kLaunchJKTip, false, kLaunchMotSTip,
         false, 0},
        {"a row the catalogue no longer has", Node("J7", "JKSP"), true, false, kLaunchJKTip, false,
         kLaunchMotSTip, false, 0},
    };
    // These are declared once, outside the loop, so each step's update starts from the previous
    // step's controls and selection. The order of steps is part of the test: "no selection keeps
    // all" expects the MotS mod values left by the step before it.
    MainWindowControls c;
    SelectionState selection;
    for (const Step& s : steps) {
        MainWindowInputs in = BothExecutables();
        in.Package = s.package;
        UpdateMainWindowState(c, selection, catalogue, in);
        EXPECT_EQ(c.ExtractLevelEnabled, s.extract) << s.what;
        EXPECT_EQ(c.NotesEnabled, s.notes) << s.what;
        EXPECT_EQ(c.LaunchJK.ToolTip, s.jkTip) << s.what;
        EXPECT_EQ(c.LaunchJK.Marked, s.jkMarked) << s.what;
        EXPECT_EQ(c.LaunchMotS.ToolTip, s.motsTip) << s.what;
        EXPECT_EQ(c.LaunchMotS.Marked, s.motsMarked) << s.what;
        EXPECT_EQ(selection.SelectedModRow, s.modRow) << s.what;
    }
}

TEST(MainWindowState, EpisodeSelectionAndExecutablesGateDetailsAndRemove) {
    const CatalogueState catalogue = Catalogue();
    MainWindowControls c;
    SelectionState selection;
    selection.SelectedEpisodeRow = 7;

    MainWindowInputs in = BothExecutables();
    in.Episode = Node("JK", nullptr);
    UpdateMainWindowState(c, selection, catalogue, in);
    EXPECT_FALSE(c.LevelDetailsEnabled);
    EXPECT_FALSE(c.RemoveLevelEnabled);
    EXPECT_EQ(selection.SelectedEpisodeRow, 7);

    in.Episode = Node("M0", "MOTS");
    UpdateMainWindowState(c, selection, catalogue, in);
    EXPECT_TRUE(c.LevelDetailsEnabled);
    EXPECT_TRUE(c.RemoveLevelEnabled);
    EXPECT_EQ(selection.SelectedEpisodeRow, 0);
    EXPECT_EQ(c.EpMaxCaption, "2 - 1/60");

    // Only Mysteries of the Sith is there: details still open, Jedi Knight cannot start.
    in.JKExeExists = false;
    // With only the MotS executable, the JK path field takes the invalid colour and only the MotS
    // button can start. Details stay on for the MotS episode M0.
    UpdateMainWindowState(c, selection, catalogue, in);
    EXPECT_TRUE(c.LevelDetailsEnabled);
    EXPECT_FALSE(c.LaunchJK.Enabled);
    EXPECT_TRUE(c.LaunchMotS.Enabled);
    EXPECT_EQ(c.PathJKColour, kInvalidFieldColour);
    EXPECT_EQ(c.PathMotSColour, kValidFieldColour);

    // No executable at all: details stay off whatever is selected; nothing can start.
    in.MotSExeExists = false;
    in.Episode = Node("J1", "JK");
    // With no executable at all, Remove stays on and the row follows J1, while details go off. The
    // levels flag is still set, so its colour stays valid.
    UpdateMainWindowState(c, selection, catalogue, in);
    EXPECT_FALSE(c.LevelDetailsEnabled);
    EXPECT_TRUE(c.RemoveLevelEnabled);
    EXPECT_EQ(selection.SelectedEpisodeRow, 1);
    EXPECT_FALSE(c.LaunchJK.Enabled);
    EXPECT_FALSE(c.LaunchMotS.Enabled);
    EXPECT_EQ(c.PathMotSColour, kInvalidFieldColour);
    EXPECT_EQ(c.PathLevelsColour, kValidFieldColour);

    // Without an episode selection the earlier enabled state of Remove stays.
    in.Episode.reset();
    in.JKExeExists = true;
    UpdateMainWindowState(c, selection, catalogue, in);
    EXPECT_TRUE(c.RemoveLevelEnabled);
    EXPECT_FALSE(c.LevelDetailsEnabled);
}

TEST(MainWindowState, ModRowOutsideTheCatalogueGivesAnEmptyName) {
    MainWindowControls c;
    SelectionState selection;
    MainWindowInputs in = BothExecutables();
    in.Package = Node("J40", "JKMOD");
    // J40 is stored as row 40 although the JK catalogue has two rows. The name looked up for the
    // tooltip comes back empty, which leaves two spaces in the sentence.
    UpdateMainWindowState(c, selection, Catalogue(), in);
    EXPECT_EQ(selection.SelectedModRow, 40);
    EXPECT_EQ(c.LaunchJK.ToolTip, "This will launch Jedi Knight with the  mod.");
}

TEST(MainWindowState, PathsAreTestedAfreshOnEveryPass) {
    support::TempDir dir;
    ShellState shell;
    shell.JKExePath = dir.WriteFile("game/JK.EXE", "MZ");
    shell.MotSExePath = dir.Join("game"); // a folder is no executable
    shell.LevelsFolder = dir.Join("game");

    MainWindowControls c;
    SelectionState selection;
    MainWindowInputs in;
    // The inputs start all false, and CheckMainWindowPaths sets them from the file system. The JK
    // file exists. The MotS path is a folder and fails. The levels path is a folder and passes.
    CheckMainWindowPaths(shell, in);
    UpdateMainWindowState(c, selection, CatalogueState{}, in);
    EXPECT_TRUE(c.LaunchJK.Enabled);
    EXPECT_EQ(c.PathJKColour, kValidFieldColour);
    EXPECT_FALSE(c.LaunchMotS.Enabled);
    EXPECT_EQ(c.PathLevelsColour, kValidFieldColour);

    ASSERT_TRUE(platform::RemoveFile(shell.JKExePath));
    shell.LevelsFolder = shell.JKExePath;
    // Once the JK file is removed, its path fails, and so does the levels folder that now points
    // to it. A pass recomputes every flag rather than keeping the previous result.
    CheckMainWindowPaths(shell, in);
    UpdateMainWindowState(c, selection, CatalogueState{}, in);
    EXPECT_FALSE(c.LaunchJK.Enabled);
    EXPECT_EQ(c.PathJKColour, kInvalidFieldColour);
    EXPECT_EQ(c.PathLevelsColour, kInvalidFieldColour);
    EXPECT_FALSE(c.LevelDetailsEnabled);
}

} // namespace
} // namespace gobshelf
