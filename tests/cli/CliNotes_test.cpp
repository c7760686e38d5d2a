/*
 * Checks the notes command, which prints the readmes inside a stored package and lists its other
 * files. Shelf writes zip downloads into a fresh levels folder and runs one refresh, which files
 * each download under JK by its episode title. Notes then asks for one archive by game and archive
 * name. The first test checks how readme text is converted and laid out; the second checks the
 * exit codes for a package that is not stored, an archive gone from the folder and an archive that
 * cannot be read.
 */
#include "cli/CliRun.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gobshelf {
namespace {

using support::RunCliInProcess;
using support::TempDir;
using support::ToolRun;

std::string Package(const char* title) {
    return support::BuildGob({{"episode.jk", support::EpisodeJk(title, "1")}, {"jkl\\a.jkl", "x"}});
}

// A levels folder where downloads were filed by a refresh, as a player's are.
struct Shelf {
    TempDir dir;
    // Initialized from dir, so dir must stay declared before levels.
    std::string levels = dir.Join("levels");
    Shelf(const std::vector<std::pair<std::string, std::vector<support::ZipEntry>>>& downloads) {
        std::filesystem::create_directories(levels);
        for (const auto& [name, entries] : downloads)
            dir.WriteFile("levels/" + name, support::ZipBytes(entries));
        const ToolRun r = RunCliInProcess({"refresh", "--levels", levels});
        EXPECT_EQ(r.Code, 0) << r.Err;
    }
    ToolRun Notes(const std::string& game, const std::string& archive) {
        return RunCliInProcess({"notes", game, archive, "--levels", levels});
    }
};

TEST(CliNotes, PrintsTheReadmesAsUtf8AndListsTheOtherFiles) {
    const std::string mine = Package("My Pack");
    const std::string other = Package("Other");
    // readme.txt holds a 0xE9 byte, an escape byte, a tab and CRLF line ends; one.png sits in a
    // subfolder of the download.
    Shelf shelf({{"mypack.zip",
                  {{"mypack.gob", mine},
                   {"readme.txt", "Caf\xe9\r\n\x1b[2Jgone?\tno\r\n"},
                   {"shots/one.png", "png bytes"},
                   {"group.nfo", "  /\\_/\\\r\n ( o.o )"}}},
                 {"other.zip", {{"other.gob", other}, {"other.txt", "Just one.\r\n"}}}});

    // Both the game and the archive name are given in another case than the stored 1.My_Pack.rar.
    ToolRun r = shelf.Notes("jk", "1.my_pack.RAR");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // 0xE9 comes out as the UTF-8 bytes 0xC3 0xA9, the escape byte as the text \x1b, and CRLF as
    // LF, while the tab stays. Readmes keep their order in the download, not the alphabet, and a
    // blank line parts them. Other files get their bare names and sizes: 9 is the length of "png
    // bytes".
    EXPECT_EQ(r.Out, "==> readme.txt <==\n"
                     "Caf\xc3\xa9\n"
                     "\\x1b[2Jgone?\tno\n"
                     "\n"
                     "==> group.nfo <==\n"
                     "  /\\_/\\\n"
                     " ( o.o )\n"
                     "FILE\tmypack.gob\t" +
                         std::to_string(mine.size()) +
                         "\n"
                         "FILE\tone.png\t9\n");

    // One readme needs no heading.
    r = shelf.Notes("JK", "1.Other.rar");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "Just one.\nFILE\tother.gob\t" + std::to_string(other.size()) + "\n");
}

TEST(CliNotes, MissingPackagesAndArchivesAreReported) {
    Shelf shelf({{"mypack.zip", {{"mypack.gob", Package("My Pack")}, {"readme.txt", "hi"}}}});

    // The package is stored only for JK, so asking under MotS exits 2, as does the unknown game
    // below.
    ToolRun r = shelf.Notes("MotS", "1.My_Pack.rar");
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find("notes: no package \"1.My_Pack.rar\" is stored for"), std::string::npos)
        << r.Err;
    r = shelf.Notes("Quake", "1.My_Pack.rar");
    EXPECT_EQ(r.Code, 2);

    std::filesystem::remove(shelf.levels + "/JK/1.My_Pack.rar");
    r = shelf.Notes("JK", "1.My_Pack.rar");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("1.My_Pack.rar is no longer in the levels folder"), std::string::npos)
        << r.Err;

    // A few bytes in place of the archive: it cannot be read, and notes exits 1.
    std::ofstream(shelf.levels + "/JK/1.My_Pack.rar") << "Rar!\x1a\x07\x01";
    r = shelf.Notes("JK", "1.My_Pack.rar");
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("1.My_Pack.rar could not be read: it is "), std::string::npos) << r.Err;
}

} // namespace
} // namespace gobshelf
