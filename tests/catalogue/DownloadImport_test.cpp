/*
 * Drives the catalogue pass over downloads dropped into the levels folder and checks what it
 * files, what it leaves and what it reports. The fixture points an AppState at temporary levels
 * and data folders, the embedded archiver image and the shared archive reader. Each test drops
 * archive bytes, calls RunCataloguePass, then compares the levels folder's files and the
 * archiver's listing of each filed RAR with what it expects. A refused download must stay byte for
 * byte, appear in the report's LeftFiles with a reason and be named in the host's last message.
 * The last test feeds EntryDataFeed blocks directly to check how holes and misplaced blocks are
 * handled.
 */
#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/DownloadImport.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;
using support::ZipEntry;

const std::string S(1, kFieldSeparator);

// Builds a GOB holding an episode.jk with the given title and type line plus one level file. With
// the default type "1" it is a single-player level, and its game comes from the extension it is
// dropped under, not from these bytes.
std::string Package(std::string_view title, std::string_view type = "1") {
    return BuildGob({{"episode.jk", EpisodeJk(title, type)}, {"jkl\\level.jkl", "level"}});
}

class DownloadTest : public ::testing::Test {
protected:
    // Both folders are created before they are set, since the pass and the helpers below read and
    // write beneath them; tests that swap in another levels folder create it the same way first.
    void SetUp() override {
        std::filesystem::create_directories(root.Join("levels"));
        std::filesystem::create_directories(root.Join("data"));
        state.LevelsFolder = root.Join("levels");
        state.DataFolder = root.Join("data");
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
    }

    // Turns a forward-slash path relative to the levels folder, such as "JK/1.My_Pack.rar", into a
    // platform path, so expectations are written once for every platform.
    std::string Levels(std::string_view relative) const {
        std::string path = platform::JoinPath(state.LevelsFolder, relative);
        std::replace(path.begin(), path.end(), '/', platform::Separator());
        return path;
    }
    std::string Drop(std::string_view name, std::string_view bytes) const {
        return root.WriteFile("levels/" + std::string(name), bytes);
    }
    bool Exists(std::string_view relative) const {
        return std::filesystem::exists(Levels(relative));
    }

    // "name size" of every file the archive holds, in name order; empty when it is missing.
    std::vector<std::string> Held(std::string_view archive) {
        // A missing archive yields an empty list instead of an archiver error, so the caller's
        // comparison with the expected contents fails and names the archive.
        if (!Exists(archive)) return {};
        support::RecordingHost quiet;
        // The archiver is written out only for this listing and removed right after, as the RAR
        // test does around its own RunArchiver call.
        EXPECT_TRUE(WriteArchiver(state));
        const auto listing = ListArchive(state, quiet, Levels(archive));
        RemoveArchiver(state);
        EXPECT_TRUE(listing.has_value()) << "the archiver could not list " << archive;
        std::vector<std::string> out;
        // If listing failed, the loop runs over an empty list; the failure is already recorded by
        // the expectation above.
        for (const ArchivedFile& f : listing.value_or(std::vector<ArchivedFile>{}))
            out.push_back(f.Name + " " + std::to_string(f.Size));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every file below the levels folder, relative, in name order: what the pass left there.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        // Folders are skipped and paths are made relative with generic_string, so they use forward
        // slashes on every platform and match names like "JK/Mods/mymod.gob.rar".
        for (const auto& e : std::filesystem::recursive_directory_iterator(state.LevelsFolder))
            if (!e.is_directory())
                out.push_back(
                    std::filesystem::relative(e.path(), state.LevelsFolder).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    support::TempDir root;
    AppState state;
    support::RecordingHost host;
};

std::string Sized(std::string_view name, const std::string& data) {
    return std::string(name) + " " + std::to_string(data.size());
}

const std::string kMy = Package("My Pack");
// Type "2" makes this a multi-player level, and the type becomes the "2." prefix of its archive
// name.
const std::string kOther = Package("Other Side", "2");
// Same type as kMy; it is filed under MotS only because the download names it b.goo.
const std::string kMots = Package("Sith Trial");
const std::string kMod = BuildGob({{"cog\\force.cog", "cog"}});
// CRLF text, used as the readme that travels with packages into their archives.
const std::string kReadme = "My Pack\r\n=======\r\nA level.\r\n";

// Downloads that are filed: what each archive holds afterwards. The download is gone, nothing
// else is left in the levels folder.
TEST_F(DownloadTest, DownloadsAreFiledWithEverythingTheyHold) {
    struct Case {
        const char* What;
        std::string Name;
        std::function<std::string()> Bytes;
        std::vector<std::pair<std::string, std::vector<std::string>>> Archives;
    };
    const std::vector<Case> cases = {
        {"package at the top",
         "mypack.zip",
         [] {
             return support::ZipBytes({{"mypack.gob", kMy}, {"mypack.txt", kReadme}});
         },
         {{"JK/1.My_Pack.rar", {Sized("mypack.gob", kMy), Sized("mypack.txt", kReadme)}}}},
        {"package in a folder, pictures in another",
         "MyPack.ZIP",
         [] {
             // The folder entry itself is not stored. Files from the package's folder and its
             // subfolders are stored flat, so the second readme.txt becomes "readme (2).txt".
             return support::ZipBytes({{"MyPack/", ""},
                                       {"MyPack/mypack.gob", kMy},
                                       {"MyPack/readme.txt", kReadme},
                                       {"MyPack/shots/readme.txt", "second readme"},
                                       {"MyPack/shots/one.jpg", "jpeg"}});
         },
         {{"JK/1.My_Pack.rar",
           {Sized("mypack.gob", kMy), Sized("one.jpg", "jpeg"),
            Sized("readme (2).txt", "second readme"), Sized("readme.txt", kReadme)}}}},
        {"two packages for two games",
         "both.zip",
         [] {
             // One readme beside two packages is stored in both archives; the .gob goes under JK
             // and the .goo under MotS.
             return support::ZipBytes(
                 {{"a.gob", kOther}, {"b.goo", kMots}, {"read me.txt", kReadme}});
         },
         {{"JK/2.Other_Side.rar", {Sized("a.gob", kOther), Sized("read me.txt", kReadme)}},
          {"MotS/1.Sith_Trial.rar", {Sized("b.goo", kMots), Sized("read me.txt", kReadme)}}}},
        {"a mod",
         "mod.zip",
         [] {
             return support::ZipBytes({{"mymod.gob", kMod}});
         },
         {{"JK/Mods/mymod.gob.rar", {Sized("mymod.gob", kMod)}}}},
        {"names in code page 437, flagged UTF-8, and UTF-8 without the flag",
         "names.zip",
         [] {
             // The first extra name is in a code page, the second is UTF-8 with the ZIP flag set
             // (third member true), the third is UTF-8 without it. The expected list shows the
             // code-page name converted to UTF-8 and both UTF-8 names kept.
             return support::ZipBytes({{"mypack.gob", kMy},
                                       {"caf\x82.txt", "cp437"},
                                       {"\xe6\x97\xa5\xe6\x9c\xac.txt", "flagged", true},
                                       {"na\xc3\xafve.txt", "unflagged"}});
         },
         {{"JK/1.My_Pack.rar",
           {Sized("caf\xc3\xa9.txt", "cp437"), Sized("mypack.gob", kMy),
            Sized("na\xc3\xafve.txt", "unflagged"),
            Sized("\xe6\x97\xa5\xe6\x9c\xac.txt", "flagged")}}}},
        {"a stored 7z",
         "mypack.7z",
         [] {
             // The last argument chooses compression: false here stores the entries, true in the
             // next case packs them with LZMA, as the case names say. The "mypack/" folder does
             // not appear in the archive.
             return support::SevenZipBytes(
                 {{"mypack/mypack.gob", kMy}, {"mypack/mypack.txt", kReadme}}, false);
         },
         {{"JK/1.My_Pack.rar", {Sized("mypack.gob", kMy), Sized("mypack.txt", kReadme)}}}},
#ifndef _WIN32 // the Windows build reads 7z without LZMA
        {"an LZMA 7z",
         "packed.7z",
         [] {
             return support::SevenZipBytes({{"mypack.gob", kMy}, {"mypack.txt", kReadme}}, true);
         },
         {{"JK/1.My_Pack.rar", {Sized("mypack.gob", kMy), Sized("mypack.txt", kReadme)}}}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        support::TempDir fresh;
        std::filesystem::create_directories(fresh.Join("levels"));
        // State and levels folder are renewed for each case so one case's catalogue and files
        // cannot show up in the next; only the data folder is shared.
        state = AppState{};
        state.LevelsFolder = fresh.Join("levels");
        state.DataFolder = root.Join("data");
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
        fresh.WriteFile("levels/" + c.Name, c.Bytes());

        const CataloguePassReport report = RunCataloguePass(state, host);
        // The reason after << is only evaluated when the expectation fails, that is when LeftFiles
        // is not empty, so front() has an element to read.
        EXPECT_TRUE(report.LeftFiles.empty()) << report.LeftFiles.front().Reason;
        // Every successful pass also leaves the catalogue's .listing and a readme.txt in the
        // levels folder. Together with the filed archives they must be all that remains, which
        // also proves the download itself is gone.
        std::vector<std::string> expectedFiles{".listing", "readme.txt"};
        for (const auto& [archive, held] : c.Archives) {
            EXPECT_EQ(Held(archive), held) << archive;
            expectedFiles.push_back(archive);
        }
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(Files(), expectedFiles);
    }
}

// A package from a download is filed exactly as the same package dropped bare.
TEST_F(DownloadTest, PackageFromADownloadGetsTheCatalogueLineOfABareDrop) {
    // A bare drop of a level and a mod first builds the listing that a download holding the same
    // two packages must reproduce exactly.
    Drop("mypack.gob", kMy);
    Drop("mymod.gob", kMod);
    RunCataloguePass(state, host);
    const std::string bare = support::ReadFileBytes(Levels(".listing"));

    support::TempDir fresh;
    std::filesystem::create_directories(fresh.Join("levels"));
    // Only the levels folder changes; the rest of state carries over from the first pass.
    state.LevelsFolder = fresh.Join("levels");
    // The packages sit in a folder beside a readme, which must not change the catalogue line.
    fresh.WriteFile("levels/release.zip", support::ZipBytes({{"pack/mypack.gob", kMy},
                                                             {"pack/mymod.gob", kMod},
                                                             {"pack/readme.txt", kReadme}}));
    RunCataloguePass(state, host);
    EXPECT_EQ(support::ReadFileBytes(fresh.Join("levels/.listing")), bare);
}

// Downloads that are left where they are: nothing filed, nothing written outside the levels
// folder, and the reason told.
TEST_F(DownloadTest, DownloadsThatCannotBeFiledWhollyAreLeftAndReported) {
    const std::string good = support::ZipBytes({{"mypack.gob", kMy}, {"mypack.txt", kReadme}});
    ZipEntry encrypted{"mypack.gob", kMy};
    encrypted.Encrypted = true;
    // A symbolic-link entry whose target points upwards, out of the levels folder.
    ZipEntry link{"mypack.gob", "../../outside.gob"};
    link.Symlink = true;
    struct Case {
        const char* What;
        std::string Name;
        std::string Bytes;
        std::string Reason; // a part of the reason told
    };
    const std::vector<Case> cases = {
        {"no package", "notes.zip", support::ZipBytes({{"readme.txt", kReadme}}),
         "holds no level package"},
        {"a name leading out", "up.zip", support::ZipBytes({{"../x.gob", kMy}}),
         "\"../x.gob\" has a name that leads out of its folder"},
        {"a name leading out, with backslashes", "up2.zip",
         support::ZipBytes({{"pack\\..\\..\\x.gob", kMy}}), "leads out of its folder"},
        {"an absolute name", "abs.zip", support::ZipBytes({{"/tmp/x.gob", kMy}}),
         "an absolute name"},
        {"a drive name", "drive.zip", support::ZipBytes({{"C:/x.gob", kMy}}), "an absolute name"},
        {"a symbolic link", "link.zip", support::ZipBytes({link, {"a.gob", kMy}}),
         "a link (\"mypack.gob\")"},
        {"truncated", "cut.zip", good.substr(0, good.size() / 2), "could not be"},
        {"encrypted", "secret.zip", support::ZipBytes({encrypted}), "password-protected"},
        {"not an archive at all", "fake.rar", "This is not a RAR archive.", "not a ZIP, 7z or RAR"},
        {"two packages of one name and title, different inside", "twins.zip",
         support::ZipBytes({{"a/mypack.gob", kMy},
                            {"b/mypack.gob", BuildGob({{"episode.jk", EpisodeJk("My Pack", "1")},
                                                       {"jkl\\level.jkl", "another level"}})}}),
         "another mypack.gob of this download, with other contents, goes into"},
        {"a broken package inside", "broken.zip",
         support::ZipBytes({{"broken.gob", "GOB \x10"}, {"mypack.gob", kMy}}),
         "kept, because not all of it was filed: broken.gob: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each download is dropped into the shared levels folder and found in LeftFiles by its
        // full path.
        const std::string path = Drop(c.Name, c.Bytes);
        const CataloguePassReport report = RunCataloguePass(state, host);
        const auto it = std::find_if(report.LeftFiles.begin(), report.LeftFiles.end(),
                                     [&](const LeftFile& f) { return f.Path == path; });
        ASSERT_NE(it, report.LeftFiles.end());
        EXPECT_NE(it->Reason.find(c.Reason), std::string::npos) << it->Reason;
        // The download must be untouched: exactly the bytes that were dropped.
        EXPECT_EQ(support::ReadFileBytes(path), c.Bytes);
        ASSERT_FALSE(host.Messages.empty());
        EXPECT_NE(host.Messages.back().Text.find(c.Name + ": "), std::string::npos);
        // root is the parent of the levels folder, where "../x.gob" would land if it were
        // followed.
        EXPECT_FALSE(std::filesystem::exists(root.Join("x.gob")));
        EXPECT_FALSE(std::filesystem::exists(root.Join("outside.gob")));
        // Removing the download keeps the next case's pass from leaving and reporting it again.
        EXPECT_TRUE(platform::RemoveFile(path));
    }
    // Only the good package of the broken download was filed.
    std::vector<std::string> expected{".listing", "JK/1.My_Pack.rar", "readme.txt"};
    // Of all these downloads only broken.zip's good package was filed; the other cases filed
    // nothing, so the levels folder holds that one archive with the pass's .listing and
    // readme.txt.
    EXPECT_EQ(Files(), expected);
}

// A RAR download, and one holding another archive, which is stored as it is and mentioned.
TEST_F(DownloadTest, RarDownloadsAreFiledAndArchivesInsideAreStoredUnopened) {
    const std::string package = Drop("staging/mypack.gob", kMy);
    const std::string readme = Drop("staging/mypack.txt", kReadme);
    const std::string inner = Drop("staging/extras.zip", support::ZipBytes({{"x.txt", "x"}}));
    // A RAR download is made with the archiver itself from three files staged under the levels
    // folder. The staging folder is then deleted so only release.rar is left for the pass.
    ASSERT_TRUE(WriteArchiver(state));
    ASSERT_EQ(
        RunArchiver(state, host, PackArguments(Levels("release.rar"), {package, readme, inner})),
        0);
    RemoveArchiver(state);
    std::filesystem::remove_all(Levels("staging"));

    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_TRUE(report.LeftFiles.empty()) << report.LeftFiles.front().Reason;
    // The RAR is consumed, and its inner ZIP is stored with its exact size, not unpacked.
    EXPECT_FALSE(Exists("release.rar"));
    const std::vector<std::string> held{Sized("extras.zip", support::ZipBytes({{"x.txt", "x"}})),
                                        Sized("mypack.gob", kMy), Sized("mypack.txt", kReadme)};
    EXPECT_EQ(Held("JK/1.My_Pack.rar"), held);
    EXPECT_TRUE(report.Problems.empty());
    // Exactly one note, naming the download and the stored inner archive, and the host was last
    // told the same text; no problem is reported.
    ASSERT_EQ(report.Notes.size(), 1u);
    EXPECT_NE(report.Notes[0].find("release.rar: extras.zip inside it was stored"),
              std::string::npos)
        << report.Notes[0];
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_NE(host.Messages.back().Text.find(report.Notes[0]), std::string::npos);
}

// Two downloads of packages of one title share an archive: the second one's readme does not
// replace the first one's, and the same download dropped again adds nothing.
TEST_F(DownloadTest, ReadmesOfDownloadsSharingAnArchiveAreAllKept) {
    // Both packages have the title "Twin" and type 1, so both are filed into 1.Twin.rar although
    // their level files differ.
    const std::string alpha = BuildGob({{"episode.jk", EpisodeJk("Twin", "1")}, {"a.jkl", "a"}});
    const std::string beta = BuildGob({{"episode.jk", EpisodeJk("Twin", "1")}, {"b.jkl", "bb"}});
    const std::string alphaZip =
        support::ZipBytes({{"alpha.gob", alpha}, {"readme.txt", "Alpha's readme"}});
    Drop("alpha.zip", alphaZip);
    RunCataloguePass(state, host);
    // Beta's readme has the same name as alpha's; it is stored as "readme (2).txt" instead of
    // replacing it.
    Drop("beta.zip", support::ZipBytes({{"beta.gob", beta}, {"readme.txt", "Beta's readme!"}}));
    RunCataloguePass(state, host);
    // Dropping alpha.zip again must add no second alpha.gob or readme, and the download must still
    // be consumed.
    Drop("alpha.zip", alphaZip);
    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_TRUE(report.LeftFiles.empty());
    const std::vector<std::string> held{Sized("alpha.gob", alpha), Sized("beta.gob", beta),
                                        Sized("readme (2).txt", "Beta's readme!"),
                                        Sized("readme.txt", "Alpha's readme")};
    EXPECT_EQ(Held("JK/1.Twin.rar"), held);
    EXPECT_FALSE(Exists("alpha.zip"));
}

// An archive the catalogue lost is unpacked and its package filed again: the files that came
// with the package stay beside it.
TEST_F(DownloadTest, ARestoredArchiveKeepsItsNotesBesideThePackage) {
    Drop("mypack.zip", support::ZipBytes({{"mypack.gob", kMy}, {"mypack.txt", kReadme}}));
    RunCataloguePass(state, host);
    const std::vector<std::string> held{Sized("mypack.gob", kMy), Sized("mypack.txt", kReadme)};
    ASSERT_EQ(Held("JK/1.My_Pack.rar"), held);
    // Deleting .listing makes the catalogue lose the archive; the next pass must rebuild its entry
    // from the archive without taking the readme out of it.
    ASSERT_TRUE(platform::RemoveFile(Levels(".listing")));

    const CataloguePassReport report = RunCataloguePass(state, host);
    EXPECT_TRUE(report.LeftFiles.empty());
    EXPECT_EQ(Held("JK/1.My_Pack.rar"), held);
    // The rebuilt entry has the same archive name, title and type 1 as the first filing.
    EXPECT_EQ(state.Catalogue[0], (std::vector<PackageEntry>{{"1.My_Pack.rar", "My Pack", 1}}));
}

// A download too big to unpack is refused before anything is written. The sizes are the
// headers' claims (the data is not there): a real one is refused the same way, unread.
TEST_F(DownloadTest, DownloadsUnpackingToMoreThanFourGigabytesAreRefused) {
    std::string zip =
        support::ZipBytes({{"mypack.gob", kMy}, {"huge1.bin", "x"}, {"huge2.bin", "y"}});
    // Each of the two claims 0xF0000000 bytes unpacked, in its local and its central header.
    for (const char* name : {"huge1.bin", "huge2.bin"}) {
        // In a ZIP the fixed part of a local header is 30 bytes and of a central header 46, each
        // ending just before the name. The first find hits the local header because the central
        // directory follows all entries, and the second search starts at the first central header.
        const std::size_t local = zip.find(name) - 30;
        const std::size_t central = zip.find(name, zip.find(std::string("PK\x01\x02", 4))) - 46;
        // Bytes 25 and 27 are the high bytes of the little-endian uncompressed-size fields,
        // raising each claim to about 3.75 GiB: each alone is under 4 GiB, while their total of
        // about 7.5 GiB is over it.
        zip[local + 25] = zip[central + 27] = '\xF0';
    }
    const std::string path = Drop("huge.zip", zip);
    const CataloguePassReport report = RunCataloguePass(state, host);
    ASSERT_EQ(report.LeftFiles.size(), 1u);
    EXPECT_EQ(report.LeftFiles[0].Path, path);
    EXPECT_NE(report.LeftFiles[0].Reason.find("more than the 4 GiB"), std::string::npos)
        << report.LeftFiles[0].Reason;
    // Nothing was filed, not even the small valid package in the same download.
    EXPECT_FALSE(Exists("JK/1.My_Pack.rar"));
}

// Refused from the listing alone, before anything is unpacked: a download of more entries than
// Gobshelf unpacks, and one whose headers' sizes add up past what a 64-bit sum holds (wrapped
// round, the sum would be small).
TEST_F(DownloadTest, DownloadsWhoseListingIsTooLargeAreLeftUnread) {
    std::vector<ZipEntry> crowded{{"mypack.gob", kMy}};
    // With mypack.gob that makes 10,001 entries, one over the limit, though the folders add no
    // bytes to unpack.
    for (int i = 0; i < 10000; ++i)
        crowded.push_back({"f" + std::to_string(i) + "/", ""}); // folders: nothing to unpack
    ZipEntry huge1{"huge1.bin", "x"}, huge2{"huge2.bin", "y"}, small{"small.bin", "z"};
    huge1.ClaimedSize = huge2.ClaimedSize = std::uint64_t{0x7FFFFFFFFFFFFFFF};
    // Modulo 2^64 that total is 1 byte, so a wrapped sum would pass the 4 GiB check; the expected
    // reason requires the refusal.
    small.ClaimedSize = 3; // 2 * (2^63 - 1) + 3 is 2^64 + 1
    struct Case {
        const char* What;
        std::string Name;
        std::string Bytes;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {"10,001 entries", "crowded.zip", support::ZipBytes(crowded),
         "holds 10,001 files and folders, more than the 10,000 Gobshelf unpacks from one "
         "download; nothing was taken from it"},
        {"sizes that wrap round", "wrap.zip",
         support::ZipBytes({{"mypack.gob", kMy}, huge1, huge2, small}), "more than the 4 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = Drop(c.Name, c.Bytes);
        const CataloguePassReport report = RunCataloguePass(state, host);
        ASSERT_EQ(report.LeftFiles.size(), 1u);
        EXPECT_EQ(report.LeftFiles[0].Path, path);
        EXPECT_NE(report.LeftFiles[0].Reason.find(c.Reason), std::string::npos)
            << report.LeftFiles[0].Reason;
        ASSERT_FALSE(host.Messages.empty());
        EXPECT_NE(host.Messages.back().Text.find(c.Name + ": "), std::string::npos);
        // Like the refused downloads of the earlier test, these stay unchanged and nothing is
        // filed from them.
        EXPECT_EQ(support::ReadFileBytes(path), c.Bytes);
        EXPECT_FALSE(Exists("JK/1.My_Pack.rar"));
        EXPECT_TRUE(platform::RemoveFile(path));
    }
}

// The data of one entry as libarchive hands it over, in blocks at offsets: holes are zeros, and
// a block out of its place (before data already handed on, or past the entry's size) is damage.
TEST(EntryDataFeed, FillsHolesAndRefusesBlocksOutOfPlace) {
    // Collects all data handed over and returns false once more than Room bytes have arrived,
    // which is how the feed is shown a read that stops.
    class Collected final : public ArchiveSink {
    public:
        bool Begin(std::size_t, const ArchiveEntry&) override { return true; }
        bool Data(const void* data, std::size_t size) override {
            Bytes.append(static_cast<const char*>(data), size);
            return Bytes.size() <= Room;
        }
        bool End() override { return true; }
        std::string Bytes;
        std::size_t Room = 1 << 20;
    };
    using Result = downloads::EntryDataFeed::Result;
    struct Block {
        std::int64_t Offset;
        std::string Data;
        Result Expected;
    };
    struct Case {
        const char* What;
        std::vector<Block> Blocks;
        std::string Handed; // all the sink was given
    };
    // The entry's size is 10. Blocks at 2 and 6 give two zeros, "ab", two zeros for offsets 4 and
    // 5, then "c". An empty block at 10 fills zeros from 2 to 9, and offset 11 lies past the size.
    // A block starting before data already handed on is Damaged and none of it is passed, as the
    // overlapping case shows.
    const std::vector<Case> cases = {
        {"in order", {{0, "ab", Result::Taken}, {2, "cd", Result::Taken}}, "abcd"},
        {"holes before and between",
         {{2, "ab", Result::Taken}, {6, "c", Result::Taken}},
         std::string(2, '\0') + "ab" + std::string(2, '\0') + "c"},
        {"a hole up to the entry's size",
         {{0, "ab", Result::Taken}, {10, "", Result::Taken}},
         "ab" + std::string(8, '\0')},
        {"offsets going backwards",
         {{4, "ab", Result::Taken}, {0, "XY", Result::Damaged}},
         std::string(4, '\0') + "ab"},
        {"blocks that overlap", {{0, "abcd", Result::Taken}, {2, "XY", Result::Damaged}}, "abcd"},
        {"past the entry's size", {{11, "a", Result::Damaged}}, ""},
        {"a negative offset", {{-1, "a", Result::Damaged}}, ""},
    };
    ArchiveEntry entry;
    entry.Name = "sparse.bin";
    // With the size known, the feed can bound offsets and fill a final hole up to it.
    entry.Size = 10;
    entry.SizeKnown = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Collected sink;
        downloads::EntryDataFeed feed(sink, entry);
        for (const Block& b : c.Blocks)
            EXPECT_EQ(feed.Block(b.Offset, b.Data.data(), b.Data.size()), b.Expected) << b.Offset;
        EXPECT_EQ(sink.Bytes, c.Handed);
    }
    // A sink that stops the read stops the feed, in a hole as in data.
    Collected full;
    full.Room = 1;
    downloads::EntryDataFeed feed(full, entry);
    // The hole of four zeros before offset 4 already exceeds the room of one byte, so the sink
    // refuses while the hole is being filled and the block reports Stopped.
    EXPECT_EQ(feed.Block(4, "a", 1), Result::Stopped);
}

} // namespace
} // namespace gobshelf
