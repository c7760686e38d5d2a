// Nothing is written outside the working folder, and a failed command leaves the old archive
// as it was and no file that looks complete.
#include "RarHarness.h"
#include "rar/Rar5Walker.h"
#include "rar/RarHeaders.h"
#include "support/Portability.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <zlib.h>

namespace gobshelf::support {
namespace {

namespace fs = std::filesystem;

// A RAR 5 archive with stored entries of the given names and contents, built directly, so the
// names can be anything a crafted archive might hold.
std::string CraftedArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Signature, main header, then each file header directly followed by its stored data, then the
    // end block; names go in unchanged, so empty, '..' or NUL-containing names are possible.
    std::string out(rar::rar5::kSignature);
    out += rar::Rar5MainHeader();
    for (const auto& [name, data] : entries) {
        rar::NewEntry e;
        e.Name = name;
        e.Size = data.size();
        // zlib's crc32 started at 0 gives the CRC-32 of the stored bytes that the file header
        // records.
        e.Crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        out += rar::Rar5FileHeader(e) + data;
    }
    return out + rar::Rar5EndBlock();
}

TEST(RarSafety, EntryNamesNeverLeadOutOfTheWorkingFolder) {
    TempDir dir;
    const std::string outside = dir.Join("outside");
    const std::string archive = dir.WriteFile(
        "crafted.rar",
        CraftedArchive({{"../x", "1"}, {outside + "/x", "2"}, {"a\\..\\..\\x", "3"}}));
    fs::create_directories(dir.Join("work/deeper"));
    // Extracting from work/deeper means a climb of one or two levels, or the absolute path, would
    // land somewhere inside dir, where the tree check below would see it.
    const ToolRun run = RunRarIn(dir.Join("work/deeper"), {"-o+", "e", archive});
    EXPECT_EQ(run.Code, 0) << run.Err;
    // All three names reduce to x in the working folder; a file written anywhere else under dir
    // would appear in this list.
    EXPECT_EQ(TreeOf(dir.Path()),
              (std::vector<std::string>{"crafted.rar", "work", "work/deeper", "work/deeper/x"}));
    EXPECT_EQ(ReadFileBytes(dir.Join("work/deeper/x")), "3")
        << "the last entry named x wins with -o+";
}

TEST(RarSafety, EntriesWithoutAUsableNameAreRefused) {
    const struct {
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::string> tree;
    } cases[] = {
        {{{"ok.gob", "1"},
          {"..", "2"},
          {"a/..", "3"},
          {"sub/./.", "4"},
          {std::string("ok.gob\0.txt", 11), "5"}},
         {"crafted.rar", "work", "work/ok.gob"}},
        // libarchive and unar both give up on an empty name: nothing is extracted.
        {{{"ok.gob", "1"}, {"", "2"}}, {"crafted.rar", "work"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string archive = dir.WriteFile("crafted.rar", CraftedArchive(c.entries));
        fs::create_directories(dir.Join("work"));
        const ToolRun run = RunRarIn(dir.Join("work"), {"-o+", "e", archive});
        // The test expects exit code 2 when some entries are refused, while the usable ones are
        // still extracted.
        EXPECT_EQ(run.Code, 2) << run.Err;
        EXPECT_EQ(TreeOf(dir.Path()), c.tree);
        // Only the first case lists three paths, the one where ok.gob must exist; the name
        // "ok.gob\0.txt" cut at its NUL would overwrite it with "5".
        if (c.tree.size() == 3) {
            EXPECT_EQ(ReadFileBytes(dir.Join("work/ok.gob")), "1")
                << "a NUL must not cut a name short";
        }
    }
}

TEST(RarSafety, ExistingFilesAreOverwrittenOnlyWhenAsked) {
    TempDir dir;
    const std::string archive =
        dir.WriteFile("a.rar", CraftedArchive({{"keep.gob", "from archive"}}));
    const struct {
        std::vector<std::string> switches;
        int code;
        const char* contents;
    } cases[] = {
        {{}, 1, "already here"},      // not asked: kept, with a warning
        {{"-o-"}, 0, "already here"}, // asked to keep
        {{"-o+"}, 0, "from archive"},
    };
    for (const auto& c : cases) {
        const std::string work = dir.Join("work");
        ASSERT_TRUE(RemoveFolder(work));
        fs::create_directories(work);
        // Each case starts from a fresh folder holding keep.gob, so every run meets the same
        // conflict.
        std::ofstream(work + "/keep.gob") << "already here";
        auto args = c.switches;
        args.insert(args.end(), {"e", archive});
        EXPECT_EQ(RunRarIn(work, args).Code, c.code);
        EXPECT_EQ(ReadFileBytes(work + "/keep.gob"), c.contents);
        // No renamed or extra copy may appear beside keep.gob.
        EXPECT_EQ(TreeOf(work), std::vector<std::string>{"keep.gob"});
    }

    // A folder where the file should go is not replaced.
    const std::string work = dir.Join("folder-in-the-way");
    fs::create_directories(work + "/keep.gob");
    // The test expects exit code 9 and the folder left in place even with -o+.
    EXPECT_EQ(RunRarIn(work, {"-o+", "e", archive}).Code, 9);
    EXPECT_EQ(TreeOf(work), std::vector<std::string>{"keep.gob"});
}

TEST(RarSafety, AWriteErrorLeavesTheOldArchiveAndNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << kNoFileSizeLimit;
#endif
    TempDir dir;
    const std::string small = dir.WriteFile("small.gob", "small");
    const std::string big = dir.Join("big.gob");
    WriteRandomFile(big, 3u << 20, 1);
    const std::string archive = dir.Join("a.rar");
    ASSERT_EQ(RunRar({"-ep1", "a", archive, small}).Code, 0);
    const std::string before = ReadFileBytes(archive);
    // A limit of 1 MiB is below the 3 MiB big file, so writing it fails partway.
    const RunOptions limited{.WorkingFolder = {}, .Path = {}, .FileSizeLimit = 1u << 20};

    // Adding to an existing archive, and making a new one.
    ToolRun run = RunRar({"-o+", "-ep1", "a", archive, big}, limited);
    EXPECT_EQ(run.Code, 5) << run.Err;
    // Byte-for-byte equality shows the failed add left the archive as it was.
    EXPECT_EQ(ReadFileBytes(archive), before);
    run = RunRar({"-o+", "-ep1", "a", dir.Join("new.rar"), big}, limited);
    EXPECT_EQ(run.Code, 5) << run.Err;
    // Neither new.rar nor any temporary file is left beside the inputs.
    EXPECT_EQ(TreeOf(dir.Path()), (std::vector<std::string>{"a.rar", "big.gob", "small.gob"}));

    // Extracting: the big entry cannot be written, and nothing of it stays.
    ASSERT_EQ(RunRar({"-ep1", "a", archive, big}).Code, 0);
    fs::create_directories(dir.Join("out"));
    run =
        RunRar({"-o+", "e", archive},
               RunOptions{.WorkingFolder = dir.Join("out"), .Path = {}, .FileSizeLimit = 1u << 20});
    EXPECT_EQ(run.Code, 5) << run.Err;
    // No file from this failed extraction remains in out, not even part of big.gob.
    EXPECT_EQ(TreeOf(dir.Join("out")), std::vector<std::string>{});
}

TEST(RarSafety, AnArchiveIsNeverAddedToItself) {
    TempDir dir;
    const std::string small = dir.WriteFile("small.gob", "small");
    const std::string archive = dir.Join("a.rar");
    ASSERT_EQ(RunRar({"-ep1", "a", archive, small}).Code, 0);
    const std::string before = ReadFileBytes(archive);
    // The test expects exit code 7 and an unchanged archive when the archive is named among the
    // files to add.
    EXPECT_EQ(RunRar({"-ep1", "a", archive, archive}).Code, 7);
    EXPECT_EQ(ReadFileBytes(archive), before);
}

} // namespace
} // namespace gobshelf::support
