// gobshelf-cli map: a level of a stored archive drawn as the same level installed, and a level
// whose geometry does not read refused with the reason.
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::RunCliInProcess;
using support::TempDir;
using support::ToolRun;

// A room of eight vertices, six surfaces, one sector and one walkplayer thing at 1 1 0; its
// section headers are spelled in upper, mixed and lower case, and the level must still be drawn.
const std::string kRoom =
    "SECTION: GEORESOURCE\nWorld vertices 8\n0: 0 0 0\n1: 2 0 0\n2: 2 2 0\n3: 0 2 0\n"
    "4: 0 0 1\n5: 0 2 1\n6: 2 2 1\n7: 2 0 1\nWorld adjoins 0\nWorld surfaces 6\n"
    "0: 0 0x1 0x4 4 3 3 -1 0.0 4 0,0 1,0 2,0 3,0 0.5 0.5 0.5 0.5\n"
    "1: 0 0x4 0x4 4 3 3 -1 0.0 4 4,0 5,0 6,0 7,0 0.5 0.5 0.5 0.5\n"
    "2: 0 0x4 0x4 4 3 3 -1 0.0 4 0,0 4,0 7,0 1,0 0.5 0.5 0.5 0.5\n"
    "3: 0 0x4 0x4 4 3 3 -1 0.0 4 2,0 6,0 5,0 3,0 0.5 0.5 0.5 0.5\n"
    "4: 0 0x4 0x4 4 3 3 -1 0.0 4 1,0 7,0 6,0 2,0 0.5 0.5 0.5 0.5\n"
    "5: 0 0x4 0x4 4 3 3 -1 0.0 4 3,0 5,0 4,0 0,0 0.5 0.5 0.5 0.5\n"
    "Section: SECTORS\nWorld sectors 1\nSECTOR 0\nFLAGS 0x0\nSURFACES 0 6\n"
    "section: templates\nWorld templates 2\n_walkplayer none type=player\n"
    "walkplayer _walkplayer\nend\nSECTION: THINGS\nWorld things 10\n"
    "0: walkplayer a 1 1 0 0 90 0 0\nend\n";

// The same package is both filed into the levels folder by refresh and installed under
// game/Episode, so the stored and installed maps can be compared byte for byte.
TEST(CliMap, AStoredLevelIsDrawnAsTheSameLevelInstalled) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    // broken.jkl is kRoom cut just before the text of surface 3, so it keeps surfaces 0 to 2 of
    // the six it declares, which is the "ends after 3 of its 6 surfaces" reason checked below.
    const std::string gob =
        BuildGob({{"episode.jk", support::EpisodeJk("Room", "1")},
                  {"jkl\\room.jkl", kRoom},
                  {"jkl\\broken.jkl", kRoom.substr(0, kRoom.find("3: 0 0x4"))}});
    dir.WriteFile("levels/room.gob", gob);
    const std::string jk = dir.WriteFile("game/JK.EXE", "MZ");
    dir.WriteFile("game/Episode/room.gob", gob);
    ASSERT_EQ(RunCliInProcess({"refresh", "--levels", levels, "--jk", jk}).Code, 0);

    // The stored archive is named 1.Room.rar from the episode's number and title; the level is
    // asked for as ROOM.JKL here and as room.jkl below, and both give the same SVG.
    ToolRun r = RunCliInProcess({"map", "JK", "1.Room.rar", "ROOM.JKL", "--svg",
                                 dir.Join("stored.svg"), "--levels", levels, "--jk", jk});
    EXPECT_EQ(r.Code, 0) << r.Err;
    r = RunCliInProcess({"map", "JK", "room.gob", "room.jkl", "--svg", dir.Join("installed.svg"),
                         "--levels", levels, "--jk", jk});
    EXPECT_EQ(r.Code, 0) << r.Err;
    const std::string svg = support::ReadFileBytes(dir.Join("stored.svg"));
    EXPECT_EQ(svg, support::ReadFileBytes(dir.Join("installed.svg")));
    // The thing at x 1, y 1 comes out at cx 1, cy -1, so the drawing flips the y axis.
    EXPECT_NE(svg.find("<circle class=\"player-start\" cx=\"1\" cy=\"-1\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<line class=\"wall\""), std::string::npos);

    r = RunCliInProcess({"map", "JK", "room.gob", "broken.jkl", "--svg", dir.Join("broken.svg"),
                         "--levels", levels, "--jk", jk});
    // Geometry that does not read exits 1 and writes no SVG, while a level the package lacks exits
    // 2.
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("this level's geometry could not be read: it ends after 3 of its 6 "
                         "surfaces"),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.Join("broken.svg")));
    EXPECT_EQ(RunCliInProcess({"map", "JK", "room.gob", "none.jkl", "--svg", dir.Join("x.svg"),
                               "--levels", levels, "--jk", jk})
                  .Code,
              2);
}

} // namespace
} // namespace gobshelf
