// Archives made by RAR and WinRAR (tests/fixtures/rar): extraction reproduces every byte
// of MANIFEST.tsv, damaged and password-protected ones are refused without leftovers, and
// adding to them keeps their entries.
#include "RarHarness.h"
#include "rar/ByteSource.h"
#include "rar/RarLayout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <zlib.h>

namespace gobshelf::support {
namespace {

namespace fs = std::filesystem;

// Splits at the last '/': with no '/', npos + 1 wraps to 0 and the whole name comes back, so
// "a/b.gob" gives "b.gob" and "b.gob" stays "b.gob".
std::string LastComponent(const std::string& name) {
    return name.substr(name.find_last_of('/') + 1);
}

// Groups the manifest's rows by archive; the std::map iterates archives in name order, and each
// archive's entries keep the manifest's order.
std::map<std::string, std::vector<ManifestEntry>> ManifestByArchive() {
    std::map<std::string, std::vector<ManifestEntry>> out;
    for (const ManifestEntry& e : Manifest())
        out[e.Archive].push_back(e);
    return out;
}

// What extraction without paths must leave: the last component of every entry, with its hash.
std::map<std::string, std::string> FlatExpected(const std::vector<ManifestEntry>& entries) {
    std::map<std::string, std::string> out;
    // Entries in different folders with the same last component collide here, and the later row's
    // hash wins.
    for (const ManifestEntry& e : entries)
        out[LastComponent(e.Entry)] = e.Sha256;
    return out;
}

// The one fixture libarchive 3.6 reads wrongly, which the archiver reads through unar.
bool NeedsUnar(const std::string& archive) {
    // Compares the bare fixture name, the manifest's key, not a full path.
    return archive == "rar_multi_lzss_blocks.rar";
}

// Without unar, the archiver says so in so many words, not as a reader's own failure.
void ExpectUnarNamedAsMissing(const ToolRun& run) {
    EXPECT_NE(run.Code, 0);
    EXPECT_NE(run.Err.find("unar program"), std::string::npos) << run.Err;
    // The wording depends on whether the system can have unar at all: "not installed)" where it
    // can, "not available on Windows)" where it cannot.
    EXPECT_NE(run.Err.find(kUnarOnThisSystem ? "not installed)" : "not available on Windows)"),
              std::string::npos)
        << run.Err;
}

void ExpectExtractedExactly(const std::string& folder,
                            const std::map<std::string, std::string>& expected) {
    // Names come out of the map sorted, so the tree must hold exactly these files in that order;
    // any extra or missing file fails.
    std::vector<std::string> names;
    for (const auto& [name, hash] : expected)
        names.push_back(name);
    EXPECT_EQ(TreeOf(folder), names);
    for (const auto& [name, hash] : expected)
        EXPECT_EQ(Sha256(folder + "/" + name), hash) << name;
}

TEST(RarFixtures, EveryReadableArchiveExtractsTheBytesOfTheManifest) {
    // Where unar belongs on the system, its absence is a setup failure, reported before any
    // fixture is run.
    if (kUnarOnThisSystem) {
        ASSERT_TRUE(ToolInstalled("unar"))
            << "rar_multi_lzss_blocks needs unar (scripts/deps installs it)";
    }
    const auto manifest = ManifestByArchive();
    // Pins the fixture count so an archive lost from or added to the manifest is noticed.
    ASSERT_EQ(manifest.size(), 18u);
    for (const auto& [archive, entries] : manifest) {
        SCOPED_TRACE(archive);
        TempDir dir;
        const ToolRun run = RunRarIn(dir.Path(), {"-o+", "e", RarFixture(archive)});
        // Without unar, this fixture must fail naming unar and leave nothing extracted; listing
        // and testing are skipped for it.
        if (!kUnarOnThisSystem && NeedsUnar(archive)) {
            ExpectUnarNamedAsMissing(run);
            EXPECT_EQ(TreeOf(dir.Path()), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(run.Code, 0) << run.Err;
        ExpectExtractedExactly(dir.Path(), FlatExpected(entries));

        // l lists exactly the manifest's entries with their sizes.
        std::multiset<std::string> expectedLines, listedLines;
        // Multisets compare the listed lines regardless of order, yet still count duplicates.
        for (const ManifestEntry& e : entries)
            expectedLines.insert(std::to_string(e.Size) + "\t" + e.Entry);
        const ToolRun list = RunRar({"l", RarFixture(archive)});
        EXPECT_EQ(list.Code, 0) << list.Err;
        // Splits the listing at each '\n': "4\ta\n4\tb\n" gives "4\ta" and "4\tb"; text after the
        // last newline is not counted.
        std::size_t start = 0;
        for (std::size_t nl; (nl = list.Out.find('\n', start)) != std::string::npos; start = nl + 1)
            listedLines.insert(list.Out.substr(start, nl - start));
        EXPECT_EQ(listedLines, expectedLines);

        EXPECT_EQ(RunRar({"t", RarFixture(archive)}).Code, 0);
    }
}

TEST(RarFixtures, DamagedAndProtectedArchivesAreRefusedWithoutLeftovers) {
    const struct {
        const char* archive;
        // A nonzero code must match exactly; 0 accepts any failure.
        int code; // 0: any failure
    } cases[] = {
        {"rar4_encrypted.rar", 11},     {"rar5_encrypted.rar", 11}, {"rar5_bad_tables.rar", 0},
        {"rar5_truncated_huff.rar", 0}, {"rar_invalid1.rar", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // Both extraction and testing must fail with a single error line and leave the fresh
        // working folder empty.
        for (const char* command : {"e", "t"}) {
            TempDir dir;
            const ToolRun run = RunRarIn(dir.Path(), {"-o+", command, RarFixture(c.archive)});
            if (c.code)
                EXPECT_EQ(run.Code, c.code) << run.Err;
            else
                EXPECT_NE(run.Code, 0);
            EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
            EXPECT_EQ(TreeOf(dir.Path()), std::vector<std::string>{});
        }
    }
}

// A copy of a fixture with one byte changed (and, for header bytes, nothing else fixed).
std::string DamagedCopy(const TempDir& dir, const std::string& fixture, std::size_t offset) {
    std::string bytes = ReadFileBytes(RarFixture(fixture));
    // XOR with 0x20 flips one bit; offset must lie inside the file, since operator[] does no
    // bounds check.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
    return dir.WriteFile("damaged.rar", bytes);
}

TEST(RarFixtures, StoredDataThatFailsItsCrcIsNotExtracted) {
    TempDir dir;
    // rar5_stored.rar: "hello libarchive test suite!\n" starts at byte 72.
    const std::string archive = DamagedCopy(dir, "rar5_stored.rar", 80);
    fs::create_directories(dir.Join("out"));
    const ToolRun run = RunRarIn(dir.Join("out"), {"-o+", "e", archive});
    // A CRC mismatch gives code 3 from both extraction and testing.
    EXPECT_EQ(run.Code, 3) << run.Err;
    EXPECT_NE(run.Err.find("CRC"), std::string::npos) << run.Err;
    EXPECT_EQ(TreeOf(dir.Join("out")), std::vector<std::string>{});
    EXPECT_EQ(RunRar({"t", archive}).Code, 3);
}

// rar.rar with its main header marked solid, which libarchive 3.6 refuses to read.
std::string SolidRar4Copy(const TempDir& dir) {
    std::string bytes = ReadFileBytes(RarFixture("rar.rar"));
    // The RAR 4 main header begins after the 7-byte marker: a 2-byte CRC, then type, then the
    // flags, whose low byte is at main + 3.
    const std::size_t main = 7; // right after the marker
    bytes[main + 3] = static_cast<char>(bytes[main + 3] | 0x08);
    // The 11 bytes after the CRC are the rest of the 13-byte main header; their CRC32, cut to its
    // low 16 bits, is written back little-endian so the header still checks out.
    const std::string header = bytes.substr(main + 2, 11);
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()), 11)) &
        0xFFFF;
    bytes[main] = static_cast<char>(crc & 0xFF);
    bytes[main + 1] = static_cast<char>(crc >> 8);
    return dir.WriteFile("solid.rar", bytes);
}

TEST(RarFixtures, WhatLibarchiveReadsWronglyGoesThroughUnarOrFailsClearly) {
    if (kUnarOnThisSystem) {
        ASSERT_TRUE(ToolInstalled("unar"));
    }
    TempDir dir;
    const std::string solid = SolidRar4Copy(dir);
    const auto manifest = ManifestByArchive();
    const struct {
        std::string archive;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {RarFixture("rar_multi_lzss_blocks.rar"),
         FlatExpected(manifest.at("rar_multi_lzss_blocks.rar"))},
        {solid, FlatExpected(manifest.at("rar.rar"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // Both folders are made afresh for each case and removed at its end, since the next case
        // reuses the same names.
        const std::string with = dir.Join("with-unar"), without = dir.Join("without-unar");
        fs::create_directories(with);
        fs::create_directories(without);
        if (kUnarOnThisSystem) {
            const ToolRun run = RunRarIn(with, {"-o+", "e", c.archive});
            EXPECT_EQ(run.Code, 0) << run.Err;
            ExpectExtractedExactly(with, c.expected);
        }

        // A PATH that names no real folder makes unar unfindable, so this run must report it
        // missing on every system.
        const ToolRun run = RunRar(
            {"-o+", "e", c.archive},
            RunOptions{.WorkingFolder = without, .Path = "/nonexistent", .FileSizeLimit = 0});
        ExpectUnarNamedAsMissing(run);
        EXPECT_EQ(TreeOf(without), std::vector<std::string>{});
        EXPECT_TRUE(RemoveFolder(with));
        EXPECT_TRUE(RemoveFolder(without));
    }
}

// The file blocks of an archive by entry name: their bytes, header and data.
std::map<std::string, std::string> FileBlocks(const std::string& path) {
    // Keys blocks by entry name, so a repeated name keeps its last block; each value spans the
    // block from Start to End, header and data.
    const std::string bytes = ReadFileBytes(path);
    const rar::MemorySource source(bytes);
    const rar::WalkResult walk = rar::WalkArchive(source);
    std::map<std::string, std::string> out;
    for (const rar::RarBlock& b : walk.Layout.Blocks)
        if (b.Kind == rar::BlockKind::File)
            out[walk.Layout.Files[static_cast<std::size_t>(b.FileIndex)].Name] =
                bytes.substr(b.Start, b.End - b.Start);
    return out;
}

// Read back by unar where the system has it, else by the archiver itself.
TEST(RarFixtures, AddingKeepsEveryOldEntryByteForByteAndReadableByUnar) {
    if (kUnarOnThisSystem) {
        ASSERT_TRUE(ToolInstalled("unar") && ToolInstalled("lsar"));
    }
    const auto manifest = ManifestByArchive();
    for (const auto& [archive, entries] : manifest) {
        // Skipped on every system, not just those with unar.
        if (archive == "rar5_solid.rar") continue; // unar cannot read it even unchanged
        SCOPED_TRACE(archive);
        TempDir dir;
        const std::string copy = dir.Join(archive);
        CopyFile(RarFixture(archive), copy);
        const std::string added = dir.WriteFile("in/Added level.gob", "added by the archiver");
        const ToolRun add = RunRar({"-o+", "-m5", "-ep1", "a", copy, added});
        // Without unar this fixture's entries cannot be checked, so the add must be refused and
        // the copy left byte-identical to the fixture.
        if (!kUnarOnThisSystem && NeedsUnar(archive)) {
            // Its entries cannot be checked, so nothing is added.
            ExpectUnarNamedAsMissing(add);
            EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(RarFixture(archive)));
            continue;
        }
        ASSERT_EQ(add.Code, 0) << add.Err;

        // Every old file block must survive unchanged to the byte, and exactly one block must be
        // new.
        const auto before = FileBlocks(RarFixture(archive));
        const auto after = FileBlocks(copy);
        for (const auto& [name, block] : before) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == block) << name << " changed";
        }
        EXPECT_EQ(after.size(), before.size() + 1);

        const std::string out = dir.Join("out");
        fs::create_directories(out);
        // Without unar the archiver reads its own result back: a flat extraction must hold every
        // old entry plus the added one.
        if (!kUnarOnThisSystem) {
            EXPECT_EQ(RunRar({"t", copy}).Code, 0);
            auto expected = FlatExpected(entries);
            expected["Added level.gob"] = Sha256(added);
            ASSERT_EQ(RunRarIn(out, {"-o+", "e", copy}).Code, 0);
            ExpectExtractedExactly(out, expected);
            continue;
        }
        // lsar -t checks every entry, and its summary must report none failed.
        const ToolRun test = RunTool({"lsar", "-t", copy});
        EXPECT_EQ(test.Code, 0) << test.Out << test.Err;
        EXPECT_NE(test.Out.find(" 0 failed"), std::string::npos) << test.Out;

        // unar extracts with folder paths kept, so each entry is hashed at its full manifest path.
        const ToolRun unar = RunTool({"unar", "-q", "-D", "-o", out, copy});
        EXPECT_EQ(unar.Code, 0) << unar.Err;
        for (const ManifestEntry& e : entries)
            EXPECT_EQ(Sha256(out + "/" + e.Entry), e.Sha256) << e.Entry;
        EXPECT_TRUE(SameContents(out + "/Added level.gob", added));
    }
}

TEST(RarFixtures, ReplacingAnEntryOthersDependOnRebuildsTheSolidArchive) {
    TempDir dir;
    const std::string copy = dir.Join("solid.rar");
    CopyFile(RarFixture("rar5_multiple_files_solid.rar"), copy);
    const std::string replacement = dir.WriteFile("in/test2.bin", "new second file");
    const ToolRun add = RunRar({"-o+", "-ep1", "a", copy, replacement});
    ASSERT_EQ(add.Code, 0) << add.Err;
    // The other entries keep their 4096 bytes, while test2.bin, now the 15-byte replacement, is
    // listed last.
    EXPECT_EQ(RunRar({"l", copy}).Out,
              "4096\ttest1.bin\n4096\ttest3.bin\n4096\ttest4.bin\n15\ttest2.bin\n");

    auto expected = FlatExpected(ManifestByArchive().at("rar5_multiple_files_solid.rar"));
    expected["test2.bin"] = Sha256(replacement);
    fs::create_directories(dir.Join("out"));
    // No -o+ is needed, since out is empty.
    ASSERT_EQ(RunRarIn(dir.Join("out"), {"e", copy}).Code, 0);
    ExpectExtractedExactly(dir.Join("out"), expected);
}

TEST(RarFixtures, ArchivesThatCannotBeChangedSafelyAreLeftAlone) {
    const struct {
        const char* archive;
        int code;
    } cases[] = {{"rar_invalid1.rar", 2}, {"rar5_truncated_huff.rar", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        TempDir dir;
        const std::string copy = dir.Join("a.rar");
        CopyFile(RarFixture(c.archive), copy);
        const std::string file = dir.WriteFile("f.gob", "x");
        const ToolRun run = RunRar({"-o+", "-ep1", "a", copy, file});
        // Both damaged archives must be refused with code 2.
        EXPECT_EQ(run.Code, c.code) << run.Err;
        // The copy must remain byte-identical, and the folder must hold only the two files put
        // there, so nothing is left behind.
        EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(RarFixture(c.archive)));
        EXPECT_EQ(TreeOf(dir.Path()), (std::vector<std::string>{"a.rar", "f.gob"}));
    }
}

} // namespace
} // namespace gobshelf::support
