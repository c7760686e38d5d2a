// gobshelf-cli mods: the overlaps of stored mods and an installed episode, named sets saved,
// listed and deleted, and launch with a set whose mod is gone.
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::RunCliInProcess;
using support::TempDir;
using support::ToolRun;

// Both mods hold the crossbow cog, spelled in another case and with a forward slash in sounds.gob,
// and the installed tour.gob holds jkstrings.uni in upper case; each such pair must be reported as
// one overlap.
TEST(CliMods, OverlapsSetsAndLaunchingASet) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    dir.WriteFile("levels/weapons.gob",
                  BuildGob({{"cog\\weap_crossbow.cog", "w"}, {"ui\\jkstrings.uni", "w"}}));
    dir.WriteFile("levels/sounds.gob", BuildGob({{"COG/Weap_Crossbow.cog", "s"}}));
    const std::string jk = dir.WriteFile("game/JK.EXE", "MZ");
    dir.WriteFile("game/Episode/tour.gob", BuildGob({{"ui\\JKSTRINGS.UNI", "e"}}));
    ASSERT_EQ(RunCliInProcess({"refresh", "--levels", levels, "--jk", jk}).Code, 0);

    ToolRun r =
        RunCliInProcess({"mods", "overlaps", "JK", "Mods\\weapons.gob.rar", "mods/SOUNDS.gob.rar",
                         "--episode", "TOUR.GOB", "--levels", levels, "--jk", jk});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // Each line is a path in lower case with backslashes, then every holder of it; archives come
    // back in their stored spelling, while the episode keeps the TOUR.GOB spelling it was given.
    EXPECT_EQ(r.Out, "cog\\weap_crossbow.cog\tMods\\weapons.gob.rar\tMods\\sounds.gob.rar\n"
                     "ui\\jkstrings.uni\tMods\\weapons.gob.rar\tepisode:TOUR.GOB\n");

    EXPECT_EQ(RunCliInProcess({"mods", "save", "JK", "Both", "Mods\\sounds.gob.rar",
                               "Mods\\weapons.gob.rar", "--levels", levels})
                  .Code,
              0);
    r = RunCliInProcess({"mods", "list", "JK", "--levels", levels});
    EXPECT_EQ(r.Out, "Both\tMods\\sounds.gob.rar\tMods\\weapons.gob.rar\n");
    // Saving a set that names a mod which is not stored exits 2.
    EXPECT_EQ(
        RunCliInProcess({"mods", "save", "JK", "Bad", "Mods\\nothing.rar", "--levels", levels})
            .Code,
        2);

    // A set whose mod is gone names it, and plays without it only when told to.
    std::filesystem::remove(dir.Join("levels/JK/Mods/sounds.gob.rar"));
    ASSERT_EQ(RunCliInProcess({"refresh", "--levels", levels, "--jk", jk}).Code, 0);
    // The set was saved as Both and is asked for as both, so set names match in any case; with one
    // of its mods gone, launch exits 1 unless --skip-missing is given.
    r = RunCliInProcess(
        {"launch", "JK", "--set", "both", "--print", "--levels", levels, "--jk", jk});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("Mods\\sounds.gob.rar is no longer stored"), std::string::npos) << r.Err;
    r = RunCliInProcess({"launch", "JK", "--set", "both", "--skip-missing", "--print", "--levels",
                         levels, "--jk", jk});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // With --print the command line goes to stdout, and it still passes -path though one of the
    // set's two mods was skipped.
    EXPECT_NE(r.Out.find(" -path "), std::string::npos) << r.Out;

    EXPECT_EQ(RunCliInProcess({"mods", "delete", "JK", "BOTH", "--levels", levels}).Code, 0);
    EXPECT_EQ(RunCliInProcess({"mods", "list", "JK", "--levels", levels}).Out, "");
    // Deleting the set again, once it is gone, exits 1.
    EXPECT_EQ(RunCliInProcess({"mods", "delete", "JK", "Both", "--levels", levels}).Code, 1);
}

} // namespace
} // namespace gobshelf
