/*
 * Runs gobshelf-cli refresh and list end to end on temporary levels folders. Refresh files each
 * dropped GOB or GOO into a per-game subfolder, under a name built from the episode's type and
 * title, then writes the catalogue to .listing and prints it; list prints that file back
 * unchanged. The tests also cover the lock that keeps two runs apart, escaped control characters
 * in output, a catalogue that cannot be saved, and bad arguments. Status 0 means all was filed, 1
 * that something was left or failed, 2 a usage error.
 */
#include "catalogue/LevelsFolderLock.h"
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;
using support::ReadFileBytes;
using support::RunCliInProcess;
using support::RunCliProgram;
using support::TempDir;
using support::ToolRun;

// Each line is game, kind, filed path, title and episode type, tab separated. "Mos Eisley & Co's"
// becomes "Mos_Eisley_and_Cos" in the file name while the title column keeps the original text. A
// package without episode.jk is a mod of type 128, filed under Mods with its own file name as its
// title.
const std::string kCatalogue = "JK\tsingle\t1.Mos_Eisley_and_Cos.rar\tMos Eisley & Co's\t1\n"
                               "JK\tmod\tMods\\mymod.gob.rar\tmymod.gob\t128\n"
                               "MotS\tmulti\t2.Sith_Arena.rar\tSith Arena\t2\n";

// Two Gobshelf programs at once in one levels folder: the second waits for the first's lock a
// few seconds, then refuses with a sentence and files nothing; once the lock is free it files.
TEST(CliCatalogue, ARefreshWaitsForAnotherGobshelfThenRefuses) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    std::filesystem::create_directories(levels);
    dir.WriteFile("levels/mos.gob", BuildGob({{"episode.jk", EpisodeJk("Mos", "1")}}));
    {
        // The lock is taken in this process and held until the block ends, so the refresh started
        // as a separate program inside the block must find it held.
        const LevelsFolderLock held = LockLevelsFolder(levels);
        ASSERT_FALSE(held.Refused);
        const ToolRun r = RunCliProgram({"refresh", "--levels", levels});
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find("Another Gobshelf is working in the levels folder"), std::string::npos)
            << r.Err;
        // The refused run left the package where it was dropped.
        EXPECT_TRUE(std::filesystem::exists(levels + "/mos.gob"));
    }
    const ToolRun r = RunCliProgram({"refresh", "--levels", levels});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(levels + "/mos.gob"));
    // Once the lock is released, the same package is filed, as JK/1.Mos.rar from type 1 and title
    // "Mos".
    EXPECT_TRUE(std::filesystem::exists(levels + "/JK/1.Mos.rar"));
}

TEST(CliCatalogue, RefreshFilesDroppedPackagesAndListShowsTheCatalogue) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    std::filesystem::create_directories(levels);
    dir.WriteFile("levels/mos.gob",
                  BuildGob({{"episode.jk", EpisodeJk("Mos Eisley & Co's", "1")}}));
    // The upper-case GOO extension still marks a Mysteries of the Sith package, so it is filed
    // under MotS.
    dir.WriteFile("levels/arena.GOO", BuildGob({{"episode.jk", EpisodeJk("Sith Arena", "2")}}));
    dir.WriteFile("levels/mymod.gob", BuildGob({{"cog\\a.cog", "x"}}));
    // The name does not end in GOB or GOO, so the file is not filed and the run ends with 1.
    dir.WriteFile("levels/notes.gob.txt", "notes");
    const std::string jk = dir.WriteFile("game/JK.EXE", "MZ");
    dir.WriteFile("game/episode/jk1.gob",
                  BuildGob({{"episode.jk", EpisodeJk("The Dark Forces", "1")}}));

    // The --mots path does not exist; the run still goes on with the Jedi Knight executable alone.
    ToolRun r = RunCliProgram(
        {"refresh", "--levels", levels, "--jk", jk, "--mots", dir.Join("absent/JKM.EXE")});
    EXPECT_EQ(r.Code, 1); // notes.gob.txt was left
    // The episode installed in the game's episode folder is printed after the catalogue as an
    // INSTALLED line but is not written to .listing, as the later list output shows.
    EXPECT_EQ(r.Out, kCatalogue + "INSTALLED\tJK\tjk1.gob\tThe Dark Forces\n");
    EXPECT_NE(r.Err.find("notes.gob.txt: "), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(levels + "/mos.gob"));
    EXPECT_TRUE(std::filesystem::exists(levels + "/JK/1.Mos_Eisley_and_Cos.rar"));
    EXPECT_TRUE(std::filesystem::exists(levels + "/MotS/2.Sith_Arena.rar"));
    EXPECT_TRUE(std::filesystem::exists(levels + "/JK/Mods/mymod.gob.rar"));

    // list reads the file as it stands and touches nothing.
    const std::string listing = ReadFileBytes(levels + "/.listing");
    // The modification time is kept too, so a list that rewrote the same bytes would still be
    // caught.
    const auto written = std::filesystem::last_write_time(levels + "/.listing");
    r = RunCliProgram({"list", "--levels", levels});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, kCatalogue);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFileBytes(levels + "/.listing"), listing);
    EXPECT_EQ(std::filesystem::last_write_time(levels + "/.listing"), written);

    // With nothing left behind the refresh succeeds.
    std::filesystem::remove(levels + "/notes.gob.txt");
    r = RunCliProgram({"refresh", "--levels", levels});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, kCatalogue);
    EXPECT_EQ(r.Err, "");
}

// Titles and file names from packages keep every command's output at one line per entry;
// the files themselves keep their bytes.
TEST(CliCatalogue, ControlCharactersInTitlesAndNamesAreShownEscaped) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    std::filesystem::create_directories(levels);
    // Escape, bell and tab bytes inside the title; in output each control byte is shown as a
    // backslash, x and two lower-case hex digits.
    const std::string title = "Red\x1b[31m\x07Sith\tArena";
    const std::string shownTitle = "Red\\x1b[31m\\x07Sith\\x09Arena";
    const std::string package = BuildGob({{"episode.jk", EpisodeJk(title, "2")}});
#ifdef _WIN32
    // Windows allows no control characters in file names: there only the titles hold them.
    const std::string oddName = "odd name.gob", shownOdd = oddName;
    const std::string notesName = "notes.txt", shownNotes = notesName;
    const std::string installed = "new line.gob", shownInstalled = installed;
#else
    const std::string oddName = "odd\nname.gob", shownOdd = "odd\\x0aname.gob";
    const std::string notesName = "notes\x1b\n.txt", shownNotes = "notes\\x1b\\x0a.txt";
    const std::string installed = "new\nline.gob", shownInstalled = "new\\x0aline.gob";
#endif
    dir.WriteFile("levels/arena.gob", package);
    const std::string odd = dir.WriteFile(oddName, package);
    const std::string jk = dir.WriteFile("game/JK.EXE", "MZ");
    dir.WriteFile("game/episode/" + installed, package);

    // In the filed name each control byte and the bracket become underscores: Red, ESC, "[",
    // "31m", BEL, "Sith", TAB, "Arena" gives "Red__31m_Sith_Arena".
    const std::string catalogueLine =
        "JK\tmulti\t2.Red__31m_Sith_Arena.rar\t" + shownTitle + "\t2\n";
    const std::string notes = dir.WriteFile(notesName, "notes");
    // classify prints one line per file: path, game, episode type, kind, filed name and title. A
    // file it cannot place gets a dash in every column and one error line.
    ToolRun r = RunCliInProcess({"classify", odd, notes});
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_EQ(r.Out, dir.Join(shownOdd) + "\tJK\t2\tmulti\t2.Red__31m_Sith_Arena.rar\t" +
                         shownTitle + "\n" + dir.Join(shownNotes) + "\t-\t-\t-\t-\t-\n");
    // The escaped notes path comes right after the first space of the error message, so the raw
    // newline in the name never splits the line.
    EXPECT_EQ(r.Err.find(dir.Join(shownNotes + ": ")), r.Err.find(' ') + 1) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;

    r = RunCliInProcess({"refresh", "--levels", levels, "--jk", jk});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, catalogueLine + "INSTALLED\tJK\t" + shownInstalled + "\t" + shownTitle + "\n");

    r = RunCliInProcess({"list", "--levels", levels});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, catalogueLine);
    // .listing keeps the raw title bytes; only what is printed is escaped.
    EXPECT_NE(ReadFileBytes(levels + "/.listing").find(title), std::string::npos);
}

// The packages are filed, but the catalogue could not be saved: not a success.
TEST(CliCatalogue, RefreshThatCannotWriteTheCatalogueFails) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    // A folder stands where .listing would be written, so saving the catalogue fails after the
    // filing is done.
    std::filesystem::create_directories(levels + "/.listing");
    dir.WriteFile("levels/mymod.gob", BuildGob({{"cog\\a.cog", "x"}}));
    const ToolRun r = RunCliInProcess({"refresh", "--levels", levels});
    EXPECT_EQ(r.Code, 1);
    // The mod is still filed and printed before the write fails.
    EXPECT_EQ(r.Out, "JK\tmod\tMods\\mymod.gob.rar\tmymod.gob\t128\n");
    EXPECT_NE(r.Err.find("Could not write .listing"), std::string::npos) << r.Err;
}

TEST(CliCatalogue, WrongArgumentsAndMissingFoldersAreErrors) {
    TempDir dir;
    const std::string missing = dir.Join("missing");
    const std::vector<std::vector<std::string>> cases = {
        {"refresh"},
        {"refresh", "--levels"},
        {"refresh", "--levels", dir.Path(), "--bogus", "x"},
        {"refresh", "--levels", dir.Path(), "stray"},
        {"list"},
        {"list", "--levels", dir.Path(), "--jk"},
        {"list", "--levels", missing},
        {"refresh", "--levels", missing},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun r = RunCliInProcess(args);
        // Every bad argument list and every missing levels folder is a usage error: status 2,
        // nothing on standard output, and a message prefixed with the program's name.
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("gobshelf-cli: "), std::string::npos) << r.Err;
    }
    // Neither list nor refresh creates a missing levels folder.
    EXPECT_FALSE(std::filesystem::exists(missing)); // nothing was made

    // A folder without .listing lists nothing.
    const ToolRun r = RunCliInProcess({"list", "--levels", dir.Path()});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "");
}

} // namespace
} // namespace gobshelf
