#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/LevelsFolder.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/Portability.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gobshelf {
namespace {

using support::kProgramSuffix;

using support::BuildGob;
using support::EpisodeJk;
using support::ReadFileBytes;

const std::string S(1, kFieldSeparator);
const std::string Header = std::string(kListingHeader) + "\r\n";

std::string Package(std::string_view title, std::string_view type, std::string_view extra = "") {
    return BuildGob(
        {{"episode.jk", EpisodeJk(title, type)}, {"jkl\\level.jkl", std::string(extra) + "level"}});
}

class CataloguePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root.Join("levels"));
        std::filesystem::create_directories(root.Join("data"));
        state.LevelsFolder = root.Join("levels");
        state.DataFolder = root.Join("data");
        state.ArchiverImage = EmbeddedArchiver(); // the real archiver the programs carry
    }

    std::string Levels(std::string_view relative) const {
        return root.Join("levels/" + std::string(relative));
    }
    std::string Drop(std::string_view name, std::string_view bytes) const {
        return root.WriteFile("levels/" + std::string(name), bytes);
    }
    bool Exists(std::string_view relative) const {
        return std::filesystem::exists(Levels(relative));
    }
    std::string Listing() const { return ReadFileBytes(Levels(".listing")); }

    // The bytes of one file of an archive, unpacked with the archiver into a fresh folder.
    std::string Unpacked(std::string_view archive, std::string_view name) {
        support::TempDir out;
        support::RecordingHost quiet;
        EXPECT_TRUE(WriteArchiver(state));
        const int code = RunArchiver(state, quiet, UnpackArguments(Levels(archive)), out.Path());
        RemoveArchiver(state);
        EXPECT_EQ(code, 0) << archive;
        const std::string path = out.Join(std::string(name));
        return std::filesystem::exists(path) ? ReadFileBytes(path) : "(missing)";
    }

    static void ExpectSaneProgress(const support::RecordingHost& host) {
        for (const auto& p : host.Paints) {
            EXPECT_TRUE(std::isfinite(p.Fraction)) << p.Caption;
            EXPECT_GE(p.Fraction, 0.0) << p.Caption;
            EXPECT_LE(p.Fraction, 1.0) << p.Caption;
        }
    }

    support::TempDir root;
    AppState state;
    support::RecordingHost host;
};

// The packages of a typical drop; the expected catalogue after the first pass.
struct DroppedSet {
    std::string Mos = Package("Mos Eisley & Co's", "1");
    std::string Arena = Package("Arena", "2");
    std::string Sith = Package("Sith's Way & Co", "1");
    std::string Mod = BuildGob({{"cog\\force.cog", "cog"}});
    std::string Twin1 = Package("Twin!", "1", "first");
    std::string Twin2 = Package("Twin?", "1", "second");
};

const std::string kExpectedListing =
    Header + "1.Mos_Eisley_and_Cos.rar" + S + "Mos Eisley & Co's" + S + "JK1\r\n" + "1.Twin_.rar" +
    S + "Twin!" + S + "JK1\r\n" + "2.Arena.rar" + S + "Arena" + S + "JK2\r\n" +
    "Mods\\mymod.gob.rar" + S + "mymod.gob" + S + "JK128\r\n" + "1.Sith_s_Way___Co.rar" + S +
    "Sith's Way & Co" + S + "MotS1\r\n";

class DroppedPackagesTest : public CataloguePassTest {
protected:
    void DropAll() {
        Drop("MosEisley.GOB", set.Mos);
        Drop("arena.gob", set.Arena);
        Drop("sith.goo", set.Sith);
        Drop("mymod.gob", set.Mod);
        Drop("twin1.gob", set.Twin1);
        Drop("twin2.gob", set.Twin2);
        Drop("notes.gob.txt", "just notes");
        Drop("broken.gob", "GOB \x10\x00\x00\x00\xff\xff\xff\x7f");
    }
    DroppedSet set;
};

TEST_F(DroppedPackagesTest, FilesDroppedPackagesAndWritesTheCatalogue) {
    DropAll();
    // A line of the old catalogue under another letter case: the imported package wins.
    root.WriteFile("levels/.listing", Header + "2.ARENA.rar" + S + "Old Arena" + S + "JK4\r\n");

    const CataloguePassReport report = RunCataloguePass(state, host);

    EXPECT_EQ(Listing(), kExpectedListing);
    EXPECT_EQ(ReadFileBytes(Levels("readme.txt")),
              "Place all newly downloaded and extracted GOBs and GOOs here.\r\n"
              "Not in any of the subfolders but in this folder here.\r\n");
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::JK)].size(), 4u);
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::JK)][2],
              (PackageEntry{"2.Arena.rar", "Arena", 2}));
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::MotS)],
              (std::vector<PackageEntry>{{"1.Sith_s_Way___Co.rar", "Sith's Way & Co", 1}}));

    // The dropped containers are gone, and their archives hold them byte for byte.
    for (const char* gone :
         {"MosEisley.GOB", "arena.gob", "sith.goo", "mymod.gob", "twin1.gob", "twin2.gob"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(Unpacked("JK/1.Mos_Eisley_and_Cos.rar", "MosEisley.GOB"), set.Mos);
    EXPECT_EQ(Unpacked("JK/2.Arena.rar", "arena.gob"), set.Arena);
    EXPECT_EQ(Unpacked("MotS/1.Sith_s_Way___Co.rar", "sith.goo"), set.Sith);
    EXPECT_EQ(Unpacked("JK/Mods/mymod.gob.rar", "mymod.gob"), set.Mod);
    EXPECT_EQ(Unpacked("JK/1.Twin_.rar", "twin1.gob"), set.Twin1);
    EXPECT_EQ(Unpacked("JK/1.Twin_.rar", "twin2.gob"), set.Twin2);
    EXPECT_TRUE(std::filesystem::is_directory(Levels("MotS/Mods")));

    // What was not filed stays where it was, and the player hears of it once.
    EXPECT_TRUE(Exists("notes.gob.txt"));
    EXPECT_TRUE(Exists("broken.gob"));
    EXPECT_FALSE(Exists("JK/Mods/broken.gob.rar")); // a damaged container is no mod
    ASSERT_EQ(report.LeftFiles.size(), 2u);
    EXPECT_EQ(report.LeftFiles[0].Path, Levels("broken.gob"));
    EXPECT_EQ(report.LeftFiles[1].Path, Levels("notes.gob.txt"));
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].Text.find("notes.gob.txt"), std::string::npos);
    EXPECT_NE(host.Messages[0].Text.find("broken.gob"), std::string::npos);
    EXPECT_EQ(report.Rounds, 1);

    EXPECT_EQ(host.CountPaints("Processing 1/8 files"), 1);
    EXPECT_EQ(host.CountPaints("Processing 8/8 files"), 1);
    EXPECT_EQ(host.CountPaints("Verifying 6/6"), 1);
    EXPECT_EQ(host.CountPaints("Bubble Sort"), 2);
    EXPECT_EQ(host.CountPaints("Writing List"), 5);
    ExpectSaneProgress(host);
}

TEST_F(DroppedPackagesTest, LostListingIsRebuiltFromTheArchives) {
    DropAll();
    RunCataloguePass(state, host);
    ASSERT_EQ(Listing(), kExpectedListing);

    std::filesystem::remove(Levels(".listing"));
    state.ProgressBase = 0.0; // as the refresh button sets it
    support::RecordingHost rebuild;
    const CataloguePassReport report = RunCataloguePass(state, rebuild);
    EXPECT_EQ(report.Rounds, 2); // unpack everything, then file it again
    EXPECT_EQ(Listing(), kExpectedListing);
    EXPECT_EQ(rebuild.CountPaints("Updating "), 5);
    for (const char* gone :
         {"MosEisley.GOB", "arena.gob", "sith.goo", "mymod.gob", "twin1.gob", "twin2.gob"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(Unpacked("JK/1.Twin_.rar", "twin2.gob"), set.Twin2);
    ExpectSaneProgress(rebuild);

    // Now everything is listed: one round, nothing unpacked.
    support::RecordingHost settled;
    state.ProgressBase = 0.0;
    EXPECT_EQ(RunCataloguePass(state, settled).Rounds, 1);
    EXPECT_EQ(settled.CountPaints("Updating "), 0);
    EXPECT_EQ(Listing(), kExpectedListing);
}

// A levels folder typed as a relative path: the unpacking runs inside the levels folder, where
// that relative path no longer leads to the archives.
TEST_F(DroppedPackagesTest, LostListingIsRebuiltForARelativeLevelsFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.Path());
    state.LevelsFolder = "levels";
    DropAll();
    RunCataloguePass(state, host);
    std::filesystem::remove(Levels(".listing"));
    support::RecordingHost rebuild;
    const CataloguePassReport report = RunCataloguePass(state, rebuild);
    std::filesystem::current_path(before);
    // Only the two files that are no packages stay; every archive was unpacked and filed again.
    ASSERT_EQ(report.LeftFiles.size(), 2u);
    for (const LeftFile& file : report.LeftFiles)
        EXPECT_TRUE(file.Path.ends_with("broken.gob") || file.Path.ends_with("notes.gob.txt"))
            << file.Path << ": " << file.Reason;
    EXPECT_EQ(Listing(), kExpectedListing);
}

TEST_F(DroppedPackagesTest, ArchiveMissingFromTheCatalogueIsRestored) {
    DropAll();
    RunCataloguePass(state, host);
    // Take the arena's line out, and its archive out of the game folder to a place of its own.
    std::string listing = Listing();
    const std::string arenaLine = "2.Arena.rar" + S + "Arena" + S + "JK2\r\n";
    listing.erase(listing.find(arenaLine), arenaLine.size());
    root.WriteFile("levels/.listing", listing);
    std::filesystem::create_directories(Levels("MotS/old"));
    std::filesystem::rename(Levels("JK/2.Arena.rar"), Levels("MotS/old/2.Arena.rar"));

    support::RecordingHost again;
    state.ProgressBase = 0.0;
    const CataloguePassReport report = RunCataloguePass(state, again);
    EXPECT_EQ(report.Rounds, 2);
    EXPECT_EQ(again.CountPaints("Updating "), 1);
    EXPECT_FALSE(Exists("arena.gob"));
    EXPECT_EQ(Unpacked("JK/2.Arena.rar", "arena.gob"), set.Arena);
    EXPECT_TRUE(Exists("MotS/old/2.Arena.rar")); // the unpacked archive stays where it was
    EXPECT_EQ(Listing(), kExpectedListing);
}

TEST_F(CataloguePassTest, CountMismatchAsksWhy) {
    Drop("a.gob", Package("A", "1"));
    Drop("b.gob", Package("B", "1"));
    std::filesystem::create_directories(Levels("stuff.gob")); // a folder the walks meet
    // Between the counting walk and the import, b.gob goes away.
    bool removed = false;
    host.OnEvents = [&] {
        if (!removed) removed = std::filesystem::remove(Levels("b.gob"));
    };
    RunCataloguePass(state, host);
    ASSERT_TRUE(removed);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages[0].Text, "1/2");
    EXPECT_EQ(host.Messages[0].Title, "WHY!?");
    EXPECT_EQ(Listing(), Header + "1.A.rar" + S + "A" + S + "JK1\r\n");
}

TEST_F(CataloguePassTest, FilesThatKeepComingBackEndTheRepetition) {
    // A file that is no archive, and an archive under a name the catalogue never gives.
    root.WriteFile("levels/JK/notes.txt", "not an archive");
    const std::string cool = Package("Cool Map", "1");
    Drop("coolmap.gob", cool);
    ASSERT_TRUE(WriteArchiver(state));
    ASSERT_EQ(
        RunArchiver(state, host, PackArguments(Levels("JK/coolmap.rar"), Levels("coolmap.gob"))),
        0);
    RemoveArchiver(state);
    std::filesystem::remove(Levels("coolmap.gob"));

    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_EQ(report.Rounds, 2);
    EXPECT_EQ(host.CountPaints("Updating "), 2); // each unpacked once, not once per round
    EXPECT_EQ(Listing(), Header + "1.Cool_Map.rar" + S + "Cool Map" + S + "JK1\r\n");
    EXPECT_EQ(Unpacked("JK/1.Cool_Map.rar", "coolmap.gob"), cool);
    EXPECT_TRUE(Exists("JK/notes.txt"));
    EXPECT_TRUE(Exists("JK/coolmap.rar"));
    ASSERT_EQ(report.LeftFiles.size(), 2u);
    EXPECT_EQ(report.LeftFiles[0].Path, Levels("JK/coolmap.rar"));
    EXPECT_EQ(report.LeftFiles[1].Path, Levels("JK/notes.txt"));
    EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(CataloguePassTest, RepetitionIsBoundedWhenNewFilesKeepAppearing) {
    // Every time events run, another unnamed file turns up in the game folder.
    int made = 0;
    host.OnEvents = [&] {
        root.WriteFile("levels/JK/junk" + std::to_string(made++) + ".txt", "junk");
    };
    std::filesystem::create_directories(Levels("JK/sub")); // so the walk lets events run
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_EQ(report.Rounds, kMaxCatalogueRounds);
    EXPECT_FALSE(report.LeftFiles.empty());
    ExpectSaneProgress(host); // no ".rar" file at all: the restore's shares stay finite
}

TEST_F(CataloguePassTest, NothingIsDeletedUnlessTheArchiveHoldsIt) {
    // An archiver that claims success and stores nothing.
    static constexpr std::string_view liar = "#!/bin/sh\nexit 0\n";
    state.ArchiverImage = {reinterpret_cast<const unsigned char*>(liar.data()), liar.size()};
    const std::string bytes = Package("Kept", "1");
    Drop("kept.gob", bytes);
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_EQ(ReadFileBytes(Levels("kept.gob")), bytes);
    ASSERT_EQ(report.LeftFiles.size(), 1u);
    EXPECT_EQ(report.LeftFiles[0].Path, Levels("kept.gob"));
    EXPECT_EQ(Listing(), Header);
}

// A file name in an old 8-bit code page (as unpacking an old zip on Linux leaves it): the
// archiver stores it as UTF-8, and the check must still recognise the stored file. On Windows
// such a name is read as Windows-1252 on its way to the system, so the file's name comes back
// in UTF-8 and is filed under that.
TEST_F(CataloguePassTest, ModWithAnEightBitFileNameIsFiled) {
    const std::string name = "caf\xe9.gob";
    Drop(name, BuildGob({{"cog\\x.cog", "x"}}));
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_TRUE(report.LeftFiles.empty());
    EXPECT_EQ(report.Rounds, 1);
    EXPECT_FALSE(Exists(name));
#ifdef _WIN32
    const std::string filed = "caf\xC3\xA9.gob";
#else
    const std::string filed = name;
#endif
    EXPECT_EQ(Listing(), Header + "Mods\\" + filed + ".rar" + S + filed + S + "JK128\r\n");
}

TEST_F(CataloguePassTest, FailedArchiverRunLeavesTheFile) {
    root.WriteFile("levels/JK/Mods", "a file where the mods folder belongs");
    const std::string bytes = BuildGob({{"cog\\x.cog", "x"}});
    Drop("mod.gob", bytes);
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_EQ(ReadFileBytes(Levels("mod.gob")), bytes);
    // The stray file in the game folder is reported too: it is no archive.
    ASSERT_EQ(report.LeftFiles.size(), 2u);
    EXPECT_EQ(report.LeftFiles[0].Path, Levels("JK/Mods"));
    EXPECT_EQ(report.LeftFiles[1].Path, Levels("mod.gob"));
    EXPECT_FALSE(report.Problems.empty()); // the folder could not be made
    EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(CataloguePassTest, MissingLevelsFolderOnlyScansInstalledEpisodes) {
    state.LevelsFolder = root.Join("no such folder");
    state.JKExePath = root.WriteFile("jk/JK.EXE", "MZ");
    root.WriteFile("jk/Episode/jk1.gob", Package("Installed", "1"));
    state.Catalogue[GameIndex(GameKind::JK)] = {{"1.Kept.rar", "Kept", 1}};

    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_EQ(report.Rounds, 0);
    EXPECT_FALSE(std::filesystem::exists(state.LevelsFolder));
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::JK)],
              (std::vector<PackageEntry>{{"1.Kept.rar", "Kept", 1}}));
    EXPECT_EQ(state.InstalledEpisodes[GameIndex(GameKind::JK)],
              (std::vector<InstalledEpisode>{{"jk1.gob", "Installed"}}));
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(CataloguePassTest, SecondPassStartedFromInsideThePassIsRefused) {
    Drop("one.gob", Package("One", "1"));
    Drop("two.gob", Package("Two", "1"));
    int nestedRuns = 0;
    CataloguePassReport nested;
    // A click on the refresh button while the first pass lets window events run.
    host.OnEvents = [&] {
        if (nestedRuns++ > 0) return;
        nested = RunCataloguePass(state, host);
    };
    const CataloguePassReport report = RunCataloguePass(state, host);
    ASSERT_GT(nestedRuns, 0) << "the pass never let events run";
    EXPECT_TRUE(nested.Refused);
    EXPECT_EQ(nested.Rounds, 0);
    EXPECT_FALSE(report.Refused);
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::JK)].size(), 2u);
    EXPECT_FALSE(state.Busy) << "the guard is released when the pass ends";
    // Once the first pass has ended, a new one runs again.
    host.OnEvents = nullptr;
    EXPECT_FALSE(RunCataloguePass(state, host).Refused);
}

} // namespace
} // namespace gobshelf

namespace gobshelf {
namespace {

// The file's identity on its volume: a file written anew and renamed into place has another.
std::uint64_t InodeOf(const std::string& path) {
    platform::ReadFile file;
    return file.Open(path) ? file.Facts().Id : 0;
}

// Titles are cleaned once, the same way on import and on reading: a second pass over an
// unchanged folder leaves .listing untouched.
TEST_F(CataloguePassTest, SecondPassWritesNoListingWhenNothingChanged) {
    Drop("trail.gob", Package("Trailing ", "1"));
    Drop("lead.gob", Package("  Leading", "1"));
    Drop("sep.gob", Package("Sep" + S + "ar" + S + "ated", "1"));
    Drop(" blank.gob", BuildGob({{"cog\\x.cog", "x"}}));
    // Lines of an older file whose titles hold a CR and an extra separator, with their archives.
    std::filesystem::create_directories(Levels("JK"));
    for (const char* archive : {"JK/1.Cr.rar", "JK/1.Extra.rar"}) {
        Drop("x.gob", Package("x", "1"));
        ASSERT_TRUE(WriteArchiver(state));
        ASSERT_EQ(RunArchiver(state, host, PackArguments(Levels(archive), Levels("x.gob"))), 0);
        RemoveArchiver(state);
        std::filesystem::remove(Levels("x.gob"));
    }
    root.WriteFile("levels/.listing", Header + "1.Cr.rar" + S + "C\rR " + S + "JK1\r\n" +
                                          "1.Extra.rar" + S + "a" + S + "b" + S + "JK1\r\n");

    const CataloguePassReport first = RunCataloguePass(state, host);
    ASSERT_TRUE(first.LeftFiles.empty()) << first.LeftFiles[0].Path;
    const std::string written = Listing();
    EXPECT_EQ(written, Header + "1.Cr.rar" + S + "C R" + S + "JK1\r\n" + "1.Extra.rar" + S + "a b" +
                           S + "JK1\r\n" + "1.Sep_ar_ated.rar" + S + "Sep ar ated" + S + "JK1\r\n" +
                           "1.Trailing_.rar" + S + "Trailing" + S + "JK1\r\n" + "1.__Leading.rar" +
                           S + "Leading" + S + "JK1\r\n" + "Mods\\ blank.gob.rar" + S +
                           "blank.gob" + S + "JK128\r\n");
    const std::uint64_t inode = InodeOf(Levels(".listing"));

    support::RecordingHost again;
    state.ProgressBase = 0.0;
    const CataloguePassReport second = RunCataloguePass(state, again);
    EXPECT_TRUE(second.LeftFiles.empty());
    EXPECT_EQ(Listing(), written);
    EXPECT_EQ(InodeOf(Levels(".listing")), inode) << ".listing was written again";
    EXPECT_EQ(state.Catalogue[GameIndex(GameKind::JK)].back(),
              (PackageEntry{"Mods\\ blank.gob.rar", "blank.gob", 128}));
}

// A pipe, a link that leads nowhere, a pipe in a game folder, a pipe as .listing or readme.txt:
// opening any of them would wait for ever. They are left where they are and reported.
TEST_F(CataloguePassTest, SpecialFilesAreLeftAloneAndReported) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoFifos;
#else
    const auto pipe = [&](std::string_view relative) {
        std::filesystem::create_directories(std::filesystem::path(Levels(relative)).parent_path());
        ASSERT_EQ(::mkfifo(Levels(relative).c_str(), 0600), 0) << relative;
    };
    pipe("pipe.gob");
    pipe("JK/fifo.rar");
    // The installed episodes are read at the end of every pass: a pipe there as well.
    state.JKExePath = root.WriteFile("jk/JK.EXE", "MZ");
    root.WriteFile("jk/Episode/jk1.gob", Package("Installed", "1"));
    ASSERT_EQ(::mkfifo(root.Join("jk/Episode/pipe.gob").c_str(), 0600), 0);
    std::filesystem::create_symlink(Levels("gone.gob"), Levels("dangling.gob"));
    std::filesystem::create_directory(Levels("folder.gob"));
    Drop("fine.gob", Package("Fine", "1"));

    ::alarm(30); // a pass that waits on a pipe ends the test here
    const CataloguePassReport report = RunCataloguePass(state, host);
    std::map<std::string, std::string> left;
    for (const LeftFile& f : report.LeftFiles)
        left[f.Path] = f.Reason;
    EXPECT_EQ(left.size(), 3u);
    for (const char* special : {"pipe.gob", "dangling.gob", "JK/fifo.rar"}) {
        EXPECT_NE(left[Levels(special)].find("not a regular file"), std::string::npos) << special;
        EXPECT_TRUE(std::filesystem::is_symlink(Levels(special)) ||
                    std::filesystem::is_fifo(Levels(special)))
            << special;
    }
    EXPECT_TRUE(std::filesystem::is_directory(Levels("folder.gob")));
    EXPECT_EQ(Listing(), Header + "1.Fine.rar" + S + "Fine" + S + "JK1\r\n");
    EXPECT_EQ(state.InstalledEpisodes[GameIndex(GameKind::JK)],
              (std::vector<InstalledEpisode>{{"jk1.gob", "Installed"}}));

    // The catalogue file and the readme as pipes: refused, said so, and neither replaced.
    std::filesystem::remove(Levels(".listing"));
    std::filesystem::remove(Levels("readme.txt"));
    pipe(".listing");
    pipe("readme.txt");
    Drop("later.gob", Package("Later", "1"));
    support::RecordingHost again;
    const CataloguePassReport refused = RunCataloguePass(state, again);
    ::alarm(0);
    ASSERT_EQ(refused.Problems.size(), 2u);
    EXPECT_NE(refused.Problems[0].find("readme.txt is not a regular file"), std::string::npos);
    EXPECT_NE(refused.Problems[1].find(".listing is not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(Levels(".listing")));
    EXPECT_TRUE(std::filesystem::is_fifo(Levels("readme.txt")));
    EXPECT_EQ(refused.Rounds, 1); // nothing restored without the catalogue
    EXPECT_EQ(Unpacked("JK/1.Later.rar", "later.gob"), Package("Later", "1"));
#endif
}

// Temporary files of killed runs go at the start of the next pass, each by its exact name
// pattern; an archiver's temporary never counts as an archive to restore.
TEST_F(CataloguePassTest, StaleTemporariesAreRemovedAndNeverRestored) {
    const std::string older = Package("P", "1", "older");
    const std::string newer = Package("P", "1", "newer");
    Drop("p.gob", older);
    RunCataloguePass(state, host);
    // A killed run left a complete temporary of the archive as it was then, and a truncated one.
    std::filesystem::copy_file(Levels("JK/1.P.rar"), Levels("JK/.rar-Ab12Cd"));
    const std::string archive = ReadFileBytes(Levels("JK/1.P.rar"));
    root.WriteFile("levels/JK/Mods/.rar-x9Y8z7", archive.substr(0, archive.size() / 2));
    root.WriteFile("levels/MotS/.rar-Q1w2E3/unpacked.gob", older);
    root.WriteFile("levels/.rar-Zz0099", older);
    root.WriteFile("levels/.listing.aB3dE5", "half a catalogue");
    root.WriteFile("levels/readme.txt.Q1w2E3", "half a readme");
    root.WriteFile("levels/.gobshelf-restore-0123abcd/p.gob", older);
    const std::string archiverTemporary =
        "data/" + ArchiverFileName(platform::CurrentProcessId()) + ".Ab12Cd";
    root.WriteFile(archiverTemporary, "half an archiver");
    // The archiver of a program killed while it ran (no process has that id).
    const std::string strayArchiver = "data/" + ArchiverFileName(99999999);
    root.WriteFile(strayArchiver, "an archiver");
    root.WriteFile("data/rar-12ab", "the player's");
    // An install killed while it unpacked into the game's Episode folder.
    state.JKExePath = root.WriteFile("jk/JK.EXE", "MZ");
    root.WriteFile("jk/Episode/.gobshelf-install-Ab12Cd/p.gob", older);
    root.WriteFile("jk/Episode/.gobshelf-install-Ab12/mine.gob", "mine");
    // Names of the player's that only look alike.
    const std::vector<const char*> kept = {
        "JK/.rar-abc",
        "JK/.rar-abcdefg",
        "JK/sub/.rar-Ab12Cd",
        ".listing.old",
        "rar-Ab12Cd",
        "MotS/x.rar-Ab12Cd",
#ifndef _WIN32 // names that differ in case alone are one name on Windows
        ".gobshelf-restore-0123ABCD/x",
#endif
    };
    for (const char* name : kept)
        root.WriteFile("levels/" + std::string(name), "mine");
    Drop("p.gob", newer); // the player's newer version of the package

    for (int pass = 0; pass < 2; ++pass) {
        support::RecordingHost again;
        state.ProgressBase = 0.0;
        const CataloguePassReport report = RunCataloguePass(state, again);
        EXPECT_EQ(Unpacked("JK/1.P.rar", "p.gob"), newer) << "pass " << pass;
        for (const LeftFile& f : report.LeftFiles)
            EXPECT_NE(f.Path, Levels("JK/.rar-Ab12Cd")) << f.Reason;
    }
    for (const char* gone :
         {"JK/.rar-Ab12Cd", "JK/Mods/.rar-x9Y8z7", "MotS/.rar-Q1w2E3", ".rar-Zz0099",
          ".listing.aB3dE5", "readme.txt.Q1w2E3", ".gobshelf-restore-0123abcd", "p.gob"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_FALSE(std::filesystem::exists(root.Join(archiverTemporary)));
    EXPECT_FALSE(std::filesystem::exists(root.Join(strayArchiver)));
    EXPECT_TRUE(std::filesystem::exists(root.Join("data/rar-12ab")));
    EXPECT_FALSE(std::filesystem::exists(root.Join("jk/Episode/.gobshelf-install-Ab12Cd")));
    EXPECT_EQ(ReadFileBytes(root.Join("jk/Episode/.gobshelf-install-Ab12/mine.gob")), "mine");
    for (const char* name : kept)
        EXPECT_EQ(ReadFileBytes(Levels(name)), "mine") << name;
    EXPECT_EQ(Listing(), Header + "1.P.rar" + S + "P" + S + "JK1\r\n");
}

// An archive no entry names (here a player's old backup) is unpacked and its packages filed
// again, but never over a different version already filed: that one stays, and the restored
// one is kept aside and named in the report, on this pass and the next.
TEST_F(CataloguePassTest, UnlistedArchiveNeverReplacesAFiledVersion) {
    const std::string older = Package("P", "1", "older");
    const std::string newer = Package("P", "1", "newer");
    const std::string same = Package("Q", "2");
    const std::string lost = Package("L", "1");
    // The backup: the older p.gob, q.gob as filed, l.gob whose archive is gone, and files that
    // are no packages, named like the levels folder's own.
    support::TempDir backup;
    backup.WriteFile("p.gob", older);
    backup.WriteFile("q.gob", same);
    backup.WriteFile("l.gob", lost);
    backup.WriteFile(".listing", "not the catalogue");
    backup.WriteFile("readme.txt", "not the readme");
    std::filesystem::create_directories(Levels("JK"));
    ASSERT_TRUE(WriteArchiver(state));
    for (const char* name : {"p.gob", "q.gob", "l.gob", ".listing", "readme.txt"})
        ASSERT_EQ(
            RunArchiver(state, host, PackArguments(Levels("JK/old backup.rar"), backup.Join(name))),
            0);
    RemoveArchiver(state);
    Drop("p.gob", newer);
    Drop("q.gob", same);

    std::string listing;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        support::RecordingHost again;
        state.ProgressBase = 0.0;
        const CataloguePassReport report = RunCataloguePass(state, again);
        EXPECT_EQ(Unpacked("JK/1.P.rar", "p.gob"), newer);
        EXPECT_EQ(Unpacked("JK/2.Q.rar", "q.gob"), same);
        EXPECT_EQ(Unpacked("JK/1.L.rar", "l.gob"), lost);
        EXPECT_EQ(ReadFileBytes(Levels("Restored/p.gob")), older);
        ASSERT_EQ(report.LeftFiles.size(), 2u);
        EXPECT_EQ(report.LeftFiles[0].Path, Levels("JK/old backup.rar"));
        EXPECT_EQ(report.LeftFiles[1].Path, Levels("Restored/p.gob"));
        EXPECT_NE(report.LeftFiles[1].Reason.find(platform::NativeRelative("JK/1.P.rar") +
                                                  " already holds a different p.gob"),
                  std::string::npos)
            << report.LeftFiles[1].Reason;
        EXPECT_EQ(ReadFileBytes(Levels("readme.txt")), std::string(kReadmeText));
        if (pass == 1) {
            EXPECT_EQ(Listing(), listing);
        }
        listing = Listing();
    }
    EXPECT_EQ(listing, Header + "1.L.rar" + S + "L" + S + "JK1\r\n" + "1.P.rar" + S + "P" + S +
                           "JK1\r\n" + "2.Q.rar" + S + "Q" + S + "JK2\r\n");
    // Nothing else was set aside, and nothing is left in the levels folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Levels("Restored")), {}), 1);
    for (const char* gone : {"p.gob", "q.gob", "l.gob"})
        EXPECT_FALSE(Exists(gone)) << gone;
}

// A title longer than a file name may be still gets its package filed, under a shorter name.
TEST_F(CataloguePassTest, PackageWithAVeryLongTitleIsFiled) {
    const std::string bytes = Package(std::string(300, 'L'), "1");
    Drop("long.gob", bytes);
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_TRUE(report.LeftFiles.empty()) << report.LeftFiles[0].Reason;
    const std::string archive = "1." + std::string(137, 'L') + ".rar";
    EXPECT_EQ(Unpacked("JK/" + archive, "long.gob"), bytes);
    EXPECT_EQ(Listing(), Header + archive + S + std::string(300, 'L') + S + "JK1\r\n");
}

} // namespace
} // namespace gobshelf
