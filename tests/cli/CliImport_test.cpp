/*
 * Checks gobshelf-cli import. It copies packages and downloads given from anywhere into the levels
 * folder and files them as refresh does, leaving the sources untouched. Each file it cannot take
 * is named in one error and makes the status 1, while the rest are still filed.
 */
#include "cli/CliRun.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;
using support::ReadFileBytes;
using support::RunCliProgram;
using support::TempDir;
using support::ToolRun;

// Files from elsewhere are copied in and filed; the player's own stay; what cannot be taken is
// named.
TEST(CliImport, CopiesPackagesAndDownloadsInAndFilesThem) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    std::filesystem::create_directories(levels);
    const std::string package = BuildGob({{"episode.jk", EpisodeJk("Mos Eisley", "1")}});
    // The zip holds a package in a subfolder beside a text file. The package inside is found and
    // filed, and the zip itself does not stay in the levels folder.
    const std::string zip = support::ZipBytes(
        {{"arena/arena.goo", BuildGob({{"episode.jk", EpisodeJk("Sith Arena", "2")}})},
         {"arena/arena.txt", "Sith Arena, a level for two."}});
    const std::string bare = dir.WriteFile("downloads/mos.gob", package);
    const std::string download = dir.WriteFile("downloads/arena.zip", zip);
    const std::string notes = dir.WriteFile("downloads/notes.txt", "notes");

    ToolRun r = RunCliProgram(
        {"import", "--levels", levels, bare, download, notes, dir.Join("downloads/absent.zip")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "JK\tsingle\t1.Mos_Eisley.rar\tMos Eisley\t1\n"
                     "MotS\tmulti\t2.Sith_Arena.rar\tSith Arena\t2\n");
    // The wrong file type and the missing file are both reported in the same run, after the two
    // good sources were filed.
    EXPECT_NE(r.Err.find("notes.txt is no GOB, GOO, ZIP, 7z or RAR file"), std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("absent.zip does not exist"), std::string::npos) << r.Err;
    // The sources are copied, not moved.
    EXPECT_EQ(ReadFileBytes(bare), package);
    EXPECT_EQ(ReadFileBytes(download), zip);
    EXPECT_TRUE(std::filesystem::exists(levels + "/MotS/2.Sith_Arena.rar"));
    EXPECT_FALSE(std::filesystem::exists(levels + "/arena.zip"));

    // A download that holds no package stays in the levels folder, and says why.
    const std::string empty =
        dir.WriteFile("downloads/readme.zip", support::ZipBytes({{"readme.txt", "only a readme"}}));
    r = RunCliProgram({"import", "--levels", levels, empty});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("readme.zip: holds no level package"), std::string::npos) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(levels + "/readme.zip"));

    // A download lying in the levels folder already is filed where it lies.
    const std::string there = dir.WriteFile(
        "levels/there.zip",
        support::ZipBytes(
            {{"there.gob", BuildGob({{"episode.jk", EpisodeJk("Over There", "1")}})}}));
    // Removed so that the leftover readme.zip does not make the next import end with 1.
    std::filesystem::remove(levels + "/readme.zip");
    r = RunCliProgram({"import", "--levels", levels, there});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("1.Over_There.rar"), std::string::npos) << r.Out;
    // Unlike a download from elsewhere, one already inside the levels folder is gone once its
    // package is filed.
    EXPECT_FALSE(std::filesystem::exists(there));
}

} // namespace
} // namespace gobshelf
