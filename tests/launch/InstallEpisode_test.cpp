// Installing stored packages into a game's Episode folder and putting them back, with the real
// archiver and the whole catalogue pass after each.
#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CataloguePass.h"
#include "core/BusyGuard.h"
#include "launch/CopyReporters.h"
#include "launch/InstallEpisode.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "rar/Rar5Walker.h"
#include "rar/RarHeaders.h"
#include "support/GobWriter.h"
#include "support/Portability.h"
#include "support/RecordingHost.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::ReadFileBytes;
using support::TempDir;

// The title goes into both the episode file and the level's text, so packages with different
// titles differ in their bytes.
std::string Package(std::string_view title, std::string_view type) {
    return support::BuildGob({{"episode.jk", support::EpisodeJk(title, type)},
                              {"jkl\\level.jkl", std::string(title) + " level"}});
}

// A RAR 5 archive of stored entries with any names, as a crafted download might hold.
std::string CraftedArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The archive is built as the signature, the main header, then for each entry a header
    // carrying its size and zlib CRC-32 followed by the raw bytes, and finally the end block.
    // Names are written exactly as given, so "../" and absolute names reach the extractor
    // unchanged.
    std::string out(rar::rar5::kSignature);
    out += rar::Rar5MainHeader();
    for (const auto& [name, data] : entries) {
        rar::NewEntry e;
        e.Name = name;
        e.Size = data.size();
        // crc32 is seeded with 0 over the whole entry; the size is narrowed to uInt, which the
        // small entries here fit.
        e.Crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        out += rar::Rar5FileHeader(e) + data;
    }
    return out + rar::Rar5EndBlock();
}

// The names are sorted, so comparisons do not depend on the order in which the folder is listed.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListFolder(folder))
        names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    return names;
}

// Jedi Knight in games/jk with its folder "episode" in lower case, and a levels folder into
// which the player dropped one single-player package, filed by a first pass.
class InstallTest : public ::testing::Test {
protected:
    // SetUp drops escape.gob into the levels folder and runs a pass, which files it as
    // levels/JK/1.Escape.rar, row 0 of JK's catalogue. This row is what key "J0" installs.
    void SetUp() override {
        state.DataFolder = root.Join("data");
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.LevelsFolder = root.Join("levels");
        state.JKExePath = root.WriteFile("games/jk/JK.EXE", support::FakeWindowsProgram());
        fs::create_directories(root.Join("games/jk/episode"));
        root.WriteFile("levels/escape.gob", escape);
        ASSERT_TRUE(RunCataloguePass(state, quiet).LeftFiles.empty());
        ASSERT_EQ(state.Catalogue[0], (std::vector<PackageEntry>{{"1.Escape.rar", "Escape", 1}}));
    }

    // With no name the helper returns the episode folder itself; otherwise it returns the named
    // file inside it.
    std::string Episode(std::string_view name = {}) const {
        return root.Join("games/jk/episode" + (name.empty() ? "" : "/" + std::string(name)));
    }

    // The question callback records the list of files the install would replace and answers with
    // agree. The rebuild callback counts how often the trees are rebuilt.
    MoveResult Install(std::string_view key, bool agree = false) {
        return ExtractLevel(
            state, host, key,
            [this, agree](const std::vector<std::string>& names) {
                asked.push_back(names);
                return agree;
            },
            [this] { ++rebuilds; });
    }

    TempDir root;
    AppState state;
    support::RecordingHost host, quiet;
    const std::string escape = Package("Escape", "1");
    std::vector<std::vector<std::string>> asked;
    int rebuilds = 0;
};

// Installing copies the package out of its archive into the episode folder and records the file
// and its title as installed, while the archive stays catalogued. The loading window is shown and
// hidden once, and the archiver is removed again.
TEST_F(InstallTest, InstallThenUninstallMovesThePackageAndRebuildsTheTrees) {
    const MoveResult installed = Install("J0");
    EXPECT_EQ(installed.Outcome, MoveOutcome::Done);
    EXPECT_EQ(Names(Episode()), std::vector<std::string>{"escape.gob"});
    EXPECT_EQ(ReadFileBytes(Episode("escape.gob")), escape);
    EXPECT_EQ(state.InstalledEpisodes[0],
              (std::vector<InstalledEpisode>{{"escape.gob", "Escape"}}));
    EXPECT_EQ(state.Catalogue[0].size(), 1u); // still stored too
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(host.Shows, 1);
    EXPECT_EQ(host.Hides, 1);
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(fs::exists(ArchiverPath(state)));

    // Resetting host makes the window and paint counts below belong to the uninstall alone.
    host = {};
    // Uninstalling moves the file back to the levels folder, and the following pass files it again
    // as levels/JK/1.Escape.rar.
    const MoveResult removed = RemoveLevel(state, host, "J0", [this] { ++rebuilds; });
    EXPECT_EQ(removed.Outcome, MoveOutcome::Done);
    EXPECT_TRUE(Names(Episode()).empty());
    EXPECT_TRUE(state.InstalledEpisodes[0].empty());
    EXPECT_EQ(state.Catalogue[0], (std::vector<PackageEntry>{{"1.Escape.rar", "Escape", 1}}));
    EXPECT_FALSE(fs::exists(root.Join("levels/escape.gob"))); // filed away again
    EXPECT_TRUE(fs::exists(root.Join("levels/JK/1.Escape.rar")));
    EXPECT_EQ(rebuilds, 2);
    // Each put-back paint stays within the first quarter of the bar, and its blue is the file size
    // modulo 255, as in PutBackReporter. The last paint reaches 0.25, the whole file.
    const auto putBack = host.PaintsWith("Putting back...");
    ASSERT_FALSE(putBack.empty());
    for (const auto& p : putBack) {
        EXPECT_GE(p.Fraction, 0.0);
        EXPECT_LE(p.Fraction, 0.25);
        EXPECT_EQ(p.Blue, static_cast<int>(escape.size() % 255));
    }
    EXPECT_DOUBLE_EQ(putBack.back().Fraction, 0.25);

    // Installed again from the archive the pass wrote: the same bytes.
    EXPECT_EQ(Install("J0").Outcome, MoveOutcome::Done);
    EXPECT_EQ(ReadFileBytes(Episode("escape.gob")), escape);
}

// The name match ignores case, so ESCAPE.GOB counts as the package's escape.gob. The question
// lists the package's own lower-case path. Declining leaves the player's file untouched, although
// the rebuild still runs once.
TEST_F(InstallTest, DifferentFilesAreReplacedOnlyWhenAgreedAndSameOnesQuietly) {
    root.WriteFile("games/jk/episode/ESCAPE.GOB", "the player's own package");
    EXPECT_EQ(Install("J0", false).Outcome, MoveOutcome::Declined);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::vector<std::string>{Episode("escape.gob")});
    EXPECT_EQ(Names(Episode()), std::vector<std::string>{"ESCAPE.GOB"}); // nothing else left
    EXPECT_EQ(ReadFileBytes(Episode("ESCAPE.GOB")), "the player's own package");
    EXPECT_EQ(rebuilds, 1);

    EXPECT_EQ(Install("J0", true).Outcome, MoveOutcome::Done);
    EXPECT_EQ(asked.size(), 2u);
    // The replacement keeps the name already on disk, ESCAPE.GOB, and takes the package's bytes.
    EXPECT_EQ(Names(Episode()), std::vector<std::string>{"ESCAPE.GOB"});
    EXPECT_EQ(ReadFileBytes(Episode("ESCAPE.GOB")), escape);

    EXPECT_EQ(Install("J0", false).Outcome, MoveOutcome::Done); // the same bytes: no question
    EXPECT_EQ(asked.size(), 2u);

    // The question text holds the full path of each file to replace and ends with "Replace it?".
    const std::string question = ReplaceQuestionText("Escape", asked[0]);
    EXPECT_NE(question.find(Episode("escape.gob")), std::string::npos);
    EXPECT_TRUE(question.ends_with("Replace it?"));
}

// With the archive gone, the install fails with one message, nothing reaches the game, and the
// pass it ran drops the missing archive's row.
TEST_F(InstallTest, FailedExtractionIsToldAndChangesNothing) {
    fs::remove(root.Join("levels/JK/1.Escape.rar"));
    const MoveResult result = Install("J0", true);
    EXPECT_EQ(result.Outcome, MoveOutcome::Failed);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].Text.find("could not be unpacked"), std::string::npos)
        << host.Messages[0].Text;
    EXPECT_TRUE(Names(Episode()).empty());
    EXPECT_EQ(rebuilds, 1); // the pass still ran; its catalogue has lost the row
    EXPECT_TRUE(state.Catalogue[0].empty());
}

TEST_F(InstallTest, ArchiveEntryNamesStayInsideTheEpisodeFolder) {
    const std::string outside = root.Join("outside.gob");
    root.WriteFile("levels/JK/2.Evil.rar", CraftedArchive({{"../../outside.gob", "1"},
                                                           {"sub/../../../x.gob", "2"},
                                                           {outside, "3"},
                                                           {"jkl/deep/level.jkl", "4"}}));
    // The hand-written listing starts with kListingHeader and CRLF and names both archives, so the
    // pass yields two rows, with Evil as J1.
    std::string listing = std::string(kListingHeader) + "\r\n";
    AppendCatalogueLine(listing, GameKind::JK, {"1.Escape.rar", "Escape", 1});
    AppendCatalogueLine(listing, GameKind::JK, {"2.Evil.rar", "Evil", 2});
    root.WriteFile("levels/.listing", listing);
    ASSERT_TRUE(RunCataloguePass(state, quiet).LeftFiles.empty());
    ASSERT_EQ(state.Catalogue[0].size(), 2u);

    // Every entry lands under its base name in the episode folder, whatever its path. The absolute
    // name's data, "3", ends up in outside.gob, nothing is written above the folder, and the .jkl,
    // which is not a package, stays in the archive.
    EXPECT_EQ(Install("J1").Outcome, MoveOutcome::Done);
    // Only packages go into the game; the level file stays in the archive.
    EXPECT_EQ(Names(Episode()), (std::vector<std::string>{"outside.gob", "x.gob"}));
    EXPECT_EQ(ReadFileBytes(Episode("outside.gob")), "3");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(root.Join("games/outside.gob")));
    EXPECT_FALSE(fs::exists(root.Join("x.gob")));
}

// A package that came with a readme and a picture: the game gets only the package, and the
// archive keeps them through the install and the uninstall.
TEST_F(InstallTest, OnlyThePackageGoesIntoTheGameAndItsNotesStayInTheArchive) {
    // The stored archive gets a readme and a picture packed in beside the package, and this test
    // checks that both survive install and uninstall.
    const std::string archive = root.Join("levels/JK/1.Escape.rar");
    const std::string readme = root.WriteFile("notes/escape.txt", "How to escape.\r\n");
    const std::string picture = root.WriteFile("notes/shot.jpg", "jpeg bytes");
    ASSERT_TRUE(WriteArchiver(state));
    ASSERT_EQ(RunArchiver(state, quiet, PackArguments(archive, {readme, picture})), 0);
    RemoveArchiver(state);
    // held lists the archive with a freshly written archiver, removed after each use. A failed
    // listing becomes an empty list, so the comparison fails instead of dereferencing nothing.
    const auto held = [&] {
        support::RecordingHost listHost;
        EXPECT_TRUE(WriteArchiver(state));
        auto listing = ListArchive(state, listHost, archive);
        RemoveArchiver(state);
        std::vector<std::string> names;
        for (const ArchivedFile& f : listing.value_or(std::vector<ArchivedFile>{}))
            names.push_back(f.Name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> all{"escape.gob", "escape.txt", "shot.jpg"};
    ASSERT_EQ(held(), all);

    EXPECT_EQ(Install("J0").Outcome, MoveOutcome::Done);
    EXPECT_EQ(Names(Episode()), std::vector<std::string>{"escape.gob"});
    EXPECT_EQ(held(), all);

    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Done);
    EXPECT_TRUE(Names(Episode()).empty());
    EXPECT_EQ(held(), all);
    EXPECT_EQ(state.Catalogue[0], (std::vector<PackageEntry>{{"1.Escape.rar", "Escape", 1}}));
}

// With escape.gob already in the levels folder, the free name is "escape (2).gob". The put-back
// uses such a name, so the pass files both packages as separate rows.
TEST_F(InstallTest, UninstallKeepsEveryFileAlreadyInTheLevelsFolder) {
    ASSERT_EQ(Install("J0").Outcome, MoveOutcome::Done);
    // The player dropped another package under the same file name meanwhile.
    const std::string other = Package("Other", "1");
    root.WriteFile("levels/escape.gob", other);
    EXPECT_EQ(FreeNameIn(root.Join("levels"), "escape.gob"), root.Join("levels/escape (2).gob"));

    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Done);
    // Both were filed: neither copy took the other's place.
    EXPECT_EQ(state.Catalogue[0], (std::vector<PackageEntry>{{"1.Escape.rar", "Escape", 1},
                                                             {"1.Other.rar", "Other", 1}}));
    EXPECT_TRUE(Names(Episode()).empty());
}

#ifndef _WIN32
// Stands in for the loading window and ends its own process, as a power cut would, at the n-th
// paint of the uninstall's copy: the copy is then made only in part.
class KillingHost : public support::RecordingHost {
public:
    // paint_ is the 1-based count of "Putting back" paints at which the process kills itself. The
    // paint that triggers it is never recorded.
    explicit KillingHost(int paint) : paint_(paint) {}
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override {
        if (caption.starts_with("Putting back") && ++seen_ == paint_) ::raise(SIGKILL);
        RecordingHost::PaintProgress(fraction, red, green, blue, caption);
    }

private:
    int paint_, seen_ = 0;
};
#endif

// Killed while it copies the installed package back (1 MB at a time), an uninstall leaves the
// package installed and a staging folder the next pass knows and removes: no file the pass
// takes for a dropped package, nothing filed twice.
TEST_F(InstallTest, AnUninstallKilledDuringItsCopyLeavesWhatThePassTidiesAway) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoFork;
#else
    // A 3u << 20 = 3,145,728-byte level makes the copy take several 1 MB steps, so kills at paints
    // 1 to 3 fall inside the copy.
    const std::string big = support::BuildGob({{"episode.jk", support::EpisodeJk("Big", "1")},
                                               {"jkl\\big.jkl", std::string(3u << 20, 'x')}});
    root.WriteFile("levels/big.gob", big);
    ASSERT_TRUE(RunCataloguePass(state, quiet).LeftFiles.empty());
    ASSERT_EQ(Install("J0").Outcome, MoveOutcome::Done); // 1.Big.rar sorts first
    ASSERT_EQ(ReadFileBytes(Episode("big.gob")), big);

    for (const int paint : {1, 2, 3}) {
        SCOPED_TRACE("killed at paint " + std::to_string(paint));
        // The child runs the uninstall and is expected to die by its own SIGKILL; _exit(0) is
        // reached only if no kill happened, which the check on status then fails.
        const pid_t pid = ::fork();
        if (pid == 0) {
            KillingHost killing(paint);
            RemoveLevel(state, killing, "J0", {});
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must have been ended by SIGKILL, not by reaching _exit.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(ReadFileBytes(Episode("big.gob")), big); // still installed, whole

        // gtest builds the streamed message only when the expectation fails, so front() is read
        // only from a non-empty LeftFiles.
        const CataloguePassReport report = RunCataloguePass(state, quiet);
        EXPECT_TRUE(report.LeftFiles.empty())
            << report.LeftFiles.front().Path << ": " << report.LeftFiles.front().Reason;
        // No staging folder and no loose package remain in the levels folder after the tidying
        // pass.
        EXPECT_EQ(Names(root.Join("levels")),
                  (std::vector<std::string>{".listing", "JK", "MotS", "readme.txt"}));
        // Each archive is there exactly once, so the partial copy was not filed as a second
        // package.
        EXPECT_EQ(Names(root.Join("levels/JK")),
                  (std::vector<std::string>{"1.Big.rar", "1.Escape.rar", "Mods"}));
    }
    // And the next uninstall goes through.
    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Done);
    // After three killed attempts, a normal uninstall still empties the episode folder.
    EXPECT_TRUE(Names(Episode()).empty());
#endif
}

// Taken names are compared without case and include folders. "X (2).GOB" blocks "x (2).gob", so
// the next is "x (3).gob". Names without an extension, including ".hidden", get " (2)" at the end.
TEST(FreeName, SkipsEveryTakenNameInAnyCase) {
    TempDir dir;
    dir.WriteFile("x.gob", "");
    dir.WriteFile("X (2).GOB", "");
    fs::create_directories(dir.Join("readme"));
    dir.WriteFile(".hidden", "");
    EXPECT_EQ(FreeNameIn(dir.Path(), "new.goo"), dir.Join("new.goo"));
    EXPECT_EQ(FreeNameIn(dir.Path(), "x.gob"), dir.Join("x (3).gob"));
    EXPECT_EQ(FreeNameIn(dir.Path(), "readme"), dir.Join("readme (2)"));
    EXPECT_EQ(FreeNameIn(dir.Path(), ".hidden"), dir.Join(".hidden (2)"));
}

// A plain file name has no path separator, is not "..", and has no drive prefix such as "C:".
TEST_F(InstallTest, InstalledNamesThatAreNotPlainFileNamesAreNotMoved) {
    EXPECT_FALSE(IsPlainFileName("../escape.gob"));
    EXPECT_FALSE(IsPlainFileName("a\\b.gob"));
    EXPECT_FALSE(IsPlainFileName(".."));
    EXPECT_FALSE(IsPlainFileName("C:x.gob"));
    EXPECT_TRUE(IsPlainFileName("my level.gob"));

    const std::string beside = root.WriteFile("games/jk/escape.gob", escape);
    // Trimmed, " ../escape.gob " is still "../escape.gob", which is not plain. The uninstall fails
    // with one message and moves neither the file beside the episode folder nor anything into the
    // levels folder.
    state.InstalledEpisodes[0] = {{" ../escape.gob ", "Escape"}};
    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Failed);
    EXPECT_EQ(host.Messages.size(), 1u);
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_FALSE(fs::exists(root.Join("levels/escape.gob")));
}

// Blanks are trimmed from both ends, so "  escape.gob " names the installed file and the uninstall
// succeeds without a message.
TEST_F(InstallTest, SurroundingBlanksOfAnInstalledNameAreRemovedOnBothSides) {
    root.WriteFile("games/jk/episode/escape.gob", escape);
    state.InstalledEpisodes[0] = {{"  escape.gob ", "Escape"}};
    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Done);
    EXPECT_TRUE(Names(Episode()).empty());
    EXPECT_TRUE(host.Messages.empty());
}

// Both the install and the uninstall refuse while another guard holds the flag, and neither shows
// the loading window.
TEST_F(InstallTest, NothingHappensWhileAnotherOperationRuns) {
    const BusyGuard other(state);
    EXPECT_EQ(Install("J0").Outcome, MoveOutcome::Refused);
    EXPECT_EQ(RemoveLevel(state, host, "J0", {}).Outcome, MoveOutcome::Refused);
    EXPECT_EQ(host.Shows, 0);
    EXPECT_TRUE(Names(Episode()).empty());
}

// The fraction is the base plus a quarter of done over total: 0.5 + 0.25 × 512 / 2048 = 0.5625,
// captioned 25%. Red is done modulo 255 (512 → 2), blue is total modulo 255 (2048 → 8), and green
// is 0. 0 of 0 counts as 100%, and each paint lets events run once.
TEST(CopyReporters, PaintAQuarterOfTheBarBeyondTheBase) {
    support::RecordingHost host;
    CopyOverReporter(host, 0.5, 512, 2048);
    PutBackReporter(host, 0.0, 2048, 2048);
    CopyOverReporter(host, 0.0, 0, 0); // an empty file counts as copied
    ASSERT_EQ(host.Paints.size(), 3u);
    EXPECT_EQ(host.Paints[0].Caption, "Copying Over 25%");
    EXPECT_DOUBLE_EQ(host.Paints[0].Fraction, 0.5625);
    EXPECT_EQ(host.Paints[0].Red, 512 % 255);
    EXPECT_EQ(host.Paints[0].Green, 0);
    EXPECT_EQ(host.Paints[0].Blue, 2048 % 255);
    EXPECT_EQ(host.Paints[1].Caption, "Putting back...");
    EXPECT_DOUBLE_EQ(host.Paints[1].Fraction, 0.25);
    EXPECT_EQ(host.Paints[2].Caption, "Copying Over 100%");
    EXPECT_EQ(host.EventRuns, 3);
}

} // namespace
} // namespace gobshelf
