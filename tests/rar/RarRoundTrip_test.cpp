// Archives the archiver writes: read back by itself and by independent readers (lsar, unar,
// bsdtar, where the system has them: not on Windows), through adding, replacing and large
// files.
#include "RarHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace gobshelf::support {
namespace {

namespace fs = std::filesystem;

void RequireReaders() {
    if (!kUnarOnThisSystem) return;
    for (const char* tool : {"lsar", "unar", "bsdtar"})
        ASSERT_TRUE(ToolInstalled(tool)) << tool << " is needed (scripts/deps installs it)";
}

// Extracts the archive with our own e, with unar and with bsdtar into fresh folders and
// checks each holds exactly the expected files with the expected contents.
void ExpectEveryReaderExtracts(const TempDir& dir, const std::string& archive,
                               const std::map<std::string, std::string>& expected) {
    if (kUnarOnThisSystem) {
        const ToolRun test = RunTool({"lsar", "-t", archive});
        EXPECT_EQ(test.Code, 0) << test.Out << test.Err;
        EXPECT_NE(test.Out.find(std::to_string(expected.size()) + " passed, 0 failed"),
                  std::string::npos)
            << test.Out;
    }

    std::vector<std::string> names;
    for (const auto& [name, source] : expected)
        names.push_back(name);
    const std::pair<const char*, std::vector<std::string>> readers[] = {
        {"own", {GOBSHELF_RAR_EXE, "-o+", "e", archive}},
        {"unar", {"unar", "-q", "-D", "-f", "-o", ".", archive}},
        {"bsdtar", {"bsdtar", "-xf", archive}},
    };
    for (const auto& [reader, argv] : readers) {
        if (!kUnarOnThisSystem && reader != std::string("own")) continue;
        SCOPED_TRACE(reader);
        const std::string out = dir.Join(std::string("out-") + reader);
        ASSERT_TRUE(RemoveFolder(out));
        fs::create_directories(out);
        const ToolRun run =
            RunTool(argv, RunOptions{.WorkingFolder = out, .Path = {}, .FileSizeLimit = 0});
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(TreeOf(out), names);
        for (const auto& [name, source] : expected)
            EXPECT_TRUE(SameContents(out + "/" + name, source)) << name;
        EXPECT_TRUE(RemoveFolder(out));
    }
}

TEST(RarRoundTrip, AddReplaceAndReadBackWithEveryReader) {
    RequireReaders();
    TempDir dir;
    const std::string blanks =
        dir.WriteFile("in/1.Mos Eisley level.gob", std::string(70000, 'm') + "end");
    const std::string accents =
        dir.WriteFile("in/Caf\xC3\xA9 \xE2\x80\x93 \xE8\xA1\xA8.goo", "non-ascii name");
    const std::string empty = dir.WriteFile("in/empty.gob", "");
    const std::string archive = dir.Join("levels/JK/1.Mos Eisley.rar");
    fs::create_directories(dir.Join("levels/JK"));

    // A new archive with one file under its bare name.
    ToolRun run = RunRar({"-o+", "-m5", "-ep1", "a", archive, blanks});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(RunRar({"l", archive}).Out, "70003\t1.Mos Eisley level.gob\n");
    ExpectEveryReaderExtracts(dir, archive, {{"1.Mos Eisley level.gob", blanks}});

    // Adding keeps the first entry; an empty file and a non-ASCII name come along.
    ASSERT_EQ(RunRar({"-o+", "-m5", "-ep1", "a", archive, accents, empty}).Code, 0);
    EXPECT_EQ(RunRar({"l", archive}).Out, "70003\t1.Mos Eisley level.gob\n14\tCaf\xC3\xA9 "
                                          "\xE2\x80\x93 \xE8\xA1\xA8.goo\n0\tempty.gob\n");

    // Replacing the first entry (same name, other letter case) with new contents.
    const std::string replacement = dir.WriteFile("in2/1.MOS EISLEY LEVEL.GOB", "replaced");
    ASSERT_EQ(RunRar({"-o+", "-m5", "-ep1", "a", archive, replacement}).Code, 0);
    EXPECT_EQ(RunRar({"lb", archive}).Out,
              "Caf\xC3\xA9 \xE2\x80\x93 \xE8\xA1\xA8.goo\nempty.gob\n1.MOS EISLEY LEVEL.GOB\n");
    ExpectEveryReaderExtracts(dir, archive,
                              {{"1.MOS EISLEY LEVEL.GOB", replacement},
                               {"Caf\xC3\xA9 \xE2\x80\x93 \xE8\xA1\xA8.goo", accents},
                               {"empty.gob", empty}});
    EXPECT_EQ(TreeOf(dir.Join("levels")), (std::vector<std::string>{"JK", "JK/1.Mos Eisley.rar"}));
}

TEST(RarRoundTrip, FiftyMegabytesOfRandomBytes) {
    RequireReaders();
    TempDir dir;
    const std::string source = dir.Join("big.gob");
    WriteRandomFile(source, 50u << 20, 7);
    const std::string archive = dir.Join("big.rar");
    ASSERT_EQ(RunRar({"-o+", "-m5", "-ep1", "a", archive, source}).Code, 0);
    // Stored: the data and a few header bytes.
    EXPECT_GE(fs::file_size(archive), 50u << 20);
    EXPECT_LT(fs::file_size(archive), (50u << 20) + 200);
    const ToolRun test = RunRar({"t", archive});
    EXPECT_EQ(test.Code, 0) << test.Err;
    ExpectEveryReaderExtracts(dir, archive, {{"big.gob", source}});
}

TEST(RarRoundTrip, NameOutsideUtf8IsStoredAsWindows1252) {
    TempDir dir;
    const std::string source = dir.WriteFile("\xE9t\xE9.gob", "x");
    ASSERT_EQ(RunRarIn(dir.Path(), {"-ep1", "a", "a.rar", source}).Code, 0);
    EXPECT_EQ(RunRarIn(dir.Path(), {"lb", "a.rar"}).Out, "\xC3\xA9t\xC3\xA9.gob\n");
    fs::create_directories(dir.Join("out"));
    ASSERT_EQ(RunRarIn(dir.Join("out"), {"e", "../a.rar"}).Code, 0);
    EXPECT_EQ(TreeOf(dir.Join("out")), std::vector<std::string>{"\xC3\xA9t\xC3\xA9.gob"});
}

} // namespace
} // namespace gobshelf::support
