/*
 * Tests of the container reader against real fixture files and containers built byte by byte, each
 * opened both from disk and from memory. They cover the header words (record base at 4, directory
 * position at 8, count at 12), the checks on names, counts and offsets, line splitting inside an
 * entry, and the read position left after each read. They also check that a reader can be moved,
 * closed, or opened again after failing.
 */
#include "catalogue/GobReader.h"

#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::BuildGobAt;
using support::GobFileEntry;
using support::SetWord;
using support::TempDir;

const std::string kFixtures = std::string(GOBSHELF_FIXTURES_DIR) + "/gob/";

// Opens the same bytes from a file and from memory; both paths must agree on everything.
struct BothReaders {
    TempDir dir;
    GobReader fromFile;
    GobReader fromMemory;
    // Each flag holds what its Open call returned, so a test can tell a refused open from a reader
    // left unopened.
    bool fileOk = false;
    bool memoryOk = false;

    // The bytes are written to a file and opened from there, then the same string is opened from
    // memory.
    explicit BothReaders(const std::string& bytes) {
        fileOk = fromFile.Open(dir.WriteFile("c.gob", bytes));
        memoryOk = fromMemory.OpenMemory(bytes);
    }
};

std::vector<std::string> Names(const GobReader& r) {
    std::vector<std::string> names;
    for (const GobEntry& e : r.Entries())
        names.push_back(e.Name);
    return names;
}

TEST(GobReader, ListsTheRealContainers) {
    struct Case {
        const char* file;
        std::vector<GobEntry> entries;
    } cases[] = {
        {"empty.gob", {}},
        {"sample-vfs__resource__empty.gob", {}},
        {"onefile.gob", {{"test.txt", 152, 1}}},
        {"structured.gob", {{"dir\\test.txt", 152, 1}}},
        {"threefiles.gob", {{"first.txt", 424, 1}, {"second.txt", 425, 1}, {"third.txt", 426, 1}}},
        {"sample-vfs__episode__test1.gob", {{"episode.jk", 152, 82}}},
        {"sample-vfs__episode__test2.gob", {{"episode.jk", 152, 82}}},
        {"sample-vfs__mod1__mod.gob", {{"modded.txt", 152, 1}}},
        {"sample-vfs__mod2__mod.gob", {{"modded.txt", 152, 1}}},
        {"sample-vfs__resource__structured.gob", {{"dir\\test.txt", 152, 1}}},
        {"sample-vfs__resource__res.gob",
         {{"asset.txt", 424, 1}, {"overridden.txt", 425, 1}, {"modded.txt", 426, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GobReader r;
        ASSERT_TRUE(r.Open(kFixtures + c.file)) << r.ErrorText();
        EXPECT_EQ(r.Error(), GobError::None);
        // Entries compare whole: name, absolute data offset and length, in the container's order.
        EXPECT_EQ(r.Entries(), c.entries);
    }
}

TEST(GobReader, RefusesTheJunkFixtureCleanly) {
    GobReader r;
    // The junk fixture must leave the reader as if it had never been opened: no entries, no match,
    // not open.
    EXPECT_FALSE(r.Open(kFixtures + "test-vfs-container-corrupt__res__junk.gob"));
    EXPECT_EQ(r.Error(), GobError::Damaged);
    EXPECT_FALSE(r.ErrorText().empty());
    EXPECT_TRUE(r.Entries().empty());
    EXPECT_FALSE(r.FindEntry("episode.jk"));
    EXPECT_FALSE(r.IsOpen());
}

TEST(GobReader, MissingFileCannotBeOpened) {
    TempDir dir;
    GobReader r;
    EXPECT_FALSE(r.Open(dir.Join("absent.gob")));
    EXPECT_EQ(r.Error(), GobError::CannotOpen);
    EXPECT_NE(r.ErrorText().find("could not be opened"), std::string::npos) << r.ErrorText();
}

TEST(GobReader, RecordsAreReadAtTheRecordBaseWhereverTheCountIs) {
    const std::vector<GobFileEntry> files = {{"a.txt", "AAAA"}, {"jkl\\b.jkl", "BB"}};
    struct Layout {
        std::uint32_t recordBase, directory;
    } layouts[] = {{20, 12}, {300, 40}, {60, 400}, {1000, 20}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.recordBase) + "/" + std::to_string(l.directory));
        const std::string bytes = BuildGobAt(files, l.recordBase, l.directory);
        BothReaders both(bytes);
        ASSERT_TRUE(both.fileOk) << both.fromFile.ErrorText();
        ASSERT_TRUE(both.memoryOk);
        EXPECT_EQ(Names(both.fromFile), (std::vector<std::string>{"a.txt", "jkl\\b.jkl"}));
        EXPECT_EQ(both.fromFile.Entries(), both.fromMemory.Entries());
        const GobEntry b = both.fromFile.Entries()[1];
        // The offset is absolute in the file, so slicing the built bytes there gives exactly the
        // entry's data.
        EXPECT_EQ(bytes.substr(b.Offset, b.Length), "BB");
        EXPECT_EQ(both.fromFile.FileLength(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(GobReader, NamesEndAtTheFirstNulOrFillAll128Bytes) {
    const std::string full(128, 'n');
    std::string bytes = BuildGob({{full, "x"}, {"short", "y"}});
    // Bytes after the terminating NUL do not belong to the name (real containers carry them).
    bytes[20 + 136 + 4 + 6] = 'Z';
    GobReader r;
    ASSERT_TRUE(r.OpenMemory(bytes));
    EXPECT_EQ(Names(r), (std::vector<std::string>{full, "short"}));
    // The stray byte does not shift anything: the second entry's data is still the single byte
    // "y".
    EXPECT_EQ(r.Entries()[1].Length, 1);
}

TEST(GobReader, CountOfZeroOrLessIsAnEmptyDirectory) {
    // Read as signed 32-bit words, these are zero, minus one and the most negative value, and each
    // gives an empty directory rather than an error.
    for (std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        std::string bytes = BuildGob({{"episode.jk", "\"T\"\r\n"}});
        SetWord(bytes, 12, count);
        GobReader r;
        ASSERT_TRUE(r.OpenMemory(bytes)) << count;
        EXPECT_TRUE(r.Entries().empty());
        EXPECT_FALSE(r.FindEntry("episode.jk"));
    }
}

TEST(GobReader, FindEntryTakesTheFirstCaseInsensitivePrefixMatch) {
    GobReader r;
    // Entries are searched in order and match when their name starts with the wanted text,
    // ignoring case. "jkl\\episode.jk" does not start with "episode.jk", so the backup name wins
    // over the exact name after it.
    ASSERT_TRUE(r.OpenMemory(
        BuildGob({{"jkl\\episode.jk", "1"}, {"Episode.JKbak", "2"}, {"episode.jk", "3"}})));
    const std::optional<GobEntry> e = r.FindEntry("episode.jk");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Name, "Episode.JKbak");
    EXPECT_EQ(r.FindEntry("JKL\\")->Name, "jkl\\episode.jk");
    EXPECT_FALSE(r.FindEntry("misc\\cogstrings.uni"));
}

// Each damaged layout is refused through both the file and the memory path, quickly, without
// allocating for the count it claims.
TEST(GobReader, RefusesContainersThatPointOutsideTheFile) {
    const std::string good = BuildGob({{"a.txt", "AAAA"}, {"b.txt", "BB"}});
    const std::size_t rec1 = 16 + 136; // second record: offset word, length word, name
    // Each case damages one word of the good container: 4 is the record base, 8 the directory
    // position, 12 the count, and rec1 and rec1 + 4 are the second record's offset and length.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"header cut short", good.substr(0, 11)},
        {"directory position past the end",
         [&] {
             auto b = good;
             SetWord(b, 8, 5000);
             return b;
         }()},
        {"directory position negative",
         [&] {
             auto b = good;
             SetWord(b, 8, 0xFFFFFFF0u);
             return b;
         }()},
        {"count word cut off",
         [&] {
             auto b = good.substr(0, 12);
             // With twelve bytes and the directory at 10, the count word would run two bytes past
             // the end.
             SetWord(b, 8, 10);
             return b;
         }()},
        {"huge count",
         [&] {
             auto b = good;
             SetWord(b, 12, 0x7FFFFFFF);
             return b;
         }()},
        {"one record too many",
         [&] {
             auto b = good;
             // Only two records are written, so a count of three runs the directory off the end.
             SetWord(b, 12, 3);
             return b;
         }()},
        {"record base below 4",
         [&] {
             auto b = good;
             SetWord(b, 4, 0);
             return b;
         }()},
        {"record base negative",
         [&] {
             auto b = good;
             SetWord(b, 4, 0x80000000u);
             return b;
         }()},
        {"record base past the end",
         [&] {
             auto b = good;
             SetWord(b, 4, 0x7FFFFFFF);
             return b;
         }()},
        {"data offset past the end",
         [&] {
             auto b = good;
             SetWord(b, rec1, 100000);
             return b;
         }()},
        {"data offset negative",
         [&] {
             auto b = good;
             SetWord(b, rec1, 0xFFFFFFFFu);
             return b;
         }()},
        {"data runs past the end",
         [&] {
             auto b = good;
             // The second entry's data ends the file, so a length of three runs one byte past it.
             SetWord(b, rec1 + 4, 3);
             return b;
         }()},
        {"length negative",
         [&] {
             auto b = good;
             SetWord(b, rec1 + 4, 0x80000000u);
             return b;
         }()},
        {"offset plus length overflows",
         [&] {
             auto b = good;
             SetWord(b, rec1, 0x7FFFFFF0u);
             // Each value fits on its own, but their sum passes the largest signed 32-bit value,
             // so a sum taken in 32 bits would wrap.
             SetWord(b, rec1 + 4, 0x7FFFFFF0u);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The one-second limit turns a reader that reserves room for, or loops over, a claimed
        // count before checking it against the file size into a failure.
        const auto start = std::chrono::steady_clock::now();
        BothReaders both(c.bytes);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        for (GobReader* r : {&both.fromFile, &both.fromMemory}) {
            EXPECT_EQ(r->Error(), GobError::Damaged);
            EXPECT_FALSE(r->ErrorText().empty());
            EXPECT_TRUE(r->Entries().empty());
            EXPECT_FALSE(r->IsOpen());
        }
        EXPECT_FALSE(both.fileOk);
        EXPECT_FALSE(both.memoryOk);
    }
    // The untouched container opens, and a failed reader opens again cleanly.
    GobReader r;
    // A failed open comes first, then the good bytes, so the failure's error must not linger.
    EXPECT_FALSE(r.OpenMemory(""));
    ASSERT_TRUE(r.OpenMemory(good));
    EXPECT_EQ(r.Error(), GobError::None);
    EXPECT_TRUE(r.ErrorText().empty());
}

TEST(GobReader, LinesEndAtCrLfLoneLfOrLoneCr) {
    // Each tested entry is followed directly by the next entry's bytes. The cases show that a line
    // never runs past its entry's length even though the file continues, and that a CR closing the
    // entry is not paired with an LF beginning the next.
    struct Case {
        const char* what;
        std::string data;  // the entry
        std::string after; // bytes of the next entry
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", "zz", {"a", "b"}},
        {"lone LF", "a\nb\n", "zz", {"a", "b"}},
        {"lone CR", "a\rb\r", "zz", {"a", "b"}},
        {"mixed, empty lines kept", "a\r\n\r\nb\n\nc\r\r\n", "zz", {"a", "", "b", "", "c", ""}},
        {"LF CR is two breaks", "a\n\rb\r\n", "zz", {"a", "", "b"}},
        {"the entry's end ends the last line", "a\r\nb", "cd\r\nzz", {"a", "b"}},
        {"the entry's end ends the last line, the file going on without a break",
         "a\r\nb",
         "cd",
         {"a", "b"}},
        {"a CR at the entry's end is a break of its own", "a\r", "\nzz\r\n", {"a"}},
        {"empty entry", "", "zz\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BothReaders both(BuildGob({{"t.txt", c.data}, {"u.txt", c.after}}));
        ASSERT_TRUE(both.fileOk && both.memoryOk);
        for (GobReader* r : {&both.fromFile, &both.fromMemory}) {
            const GobEntry e = r->Entries()[0];
            // Both overloads, by entry and by offset and length, must split alike.
            EXPECT_EQ(r->ReadLines(e), c.lines);
            EXPECT_EQ(r->ReadLines(e.Offset, e.Length), c.lines);
        }
    }
}

TEST(GobReader, FirstLineAndPosition) {
    const std::string bytes = BuildGob({{"episode.jk", "\"Title\"\r\nTYPE 1\r\n"},
                                        {"x", "last"},
                                        {"unbroken.jk", "\"Alone\""},
                                        {"empty", ""},
                                        {"after", "TYPE 6\r\n"}});
    BothReaders both(bytes);
    ASSERT_TRUE(both.fileOk && both.memoryOk);
    for (GobReader* r : {&both.fromFile, &both.fromMemory}) {
        const GobEntry e = *r->FindEntry("episode.jk");
        EXPECT_EQ(r->ReadFirstLine(e), "\"Title\"");
        // The title is seven bytes and the CR LF two, so the position stops at offset 9 in the
        // entry, just past the break.
        EXPECT_EQ(r->Position(), e.Offset + 9); // after the CR LF
        r->ReadLines(e);
        EXPECT_EQ(r->Position(), e.Offset + e.Length);
        // A line without a break ends at its entry's end, however the next entry goes on.
        const GobEntry last = r->Entries()[1];
        EXPECT_EQ(r->ReadFirstLine(last), "last");
        EXPECT_EQ(r->Position(), last.Offset + last.Length);
        EXPECT_EQ(r->ReadFirstLine(r->Entries()[2]), "\"Alone\"");
        // An empty entry gives an empty first line rather than nothing, while its list of lines is
        // empty.
        EXPECT_EQ(r->ReadFirstLine(r->Entries()[3]), "");
        EXPECT_TRUE(r->ReadLines(r->Entries()[3]).empty());
        const GobEntry after = r->Entries()[4];
        EXPECT_EQ(r->ReadFirstLine(after), "TYPE 6");
        // The last entry's data ends the file, so reading its line leaves the position at the file
        // length.
        EXPECT_EQ(r->Position(), r->FileLength());
        // Positions outside the file give nothing.
        EXPECT_FALSE(r->ReadFirstLine(GobEntry{"", -1, 4}));
        EXPECT_FALSE(r->ReadFirstLine(GobEntry{"", static_cast<std::int32_t>(bytes.size()), 0}));
        EXPECT_TRUE(r->ReadLines(-5, 10).empty());
        EXPECT_TRUE(r->ReadLines(static_cast<std::int32_t>(bytes.size()) + 1, 10).empty());
        // This offset and length would wrap if added in 32 bits, and must give nothing.
        EXPECT_TRUE(r->ReadLines(0x7FFFFFF0, 0x7FFFFFF0).empty());
    }
}

TEST(GobReader, ReadBytesStaysInsideTheFile) {
    const std::string bytes = BuildGob({{"a", "abc"}, {"b", "de"}});
    BothReaders both(bytes);
    ASSERT_TRUE(both.fileOk && both.memoryOk);
    for (GobReader* r : {&both.fromFile, &both.fromMemory}) {
        const GobEntry a = r->Entries()[0];
        EXPECT_EQ(r->ReadBytes(a.Offset, 2), "ab");
        EXPECT_EQ(r->Position(), a.Offset + 2);
        // Reading is bounded by the file, not by the entry: both entries' data lie together at the
        // file's end, so 100 bytes from "a" yield both.
        EXPECT_EQ(r->ReadBytes(a.Offset, 100), "abcde"); // as far as the file goes
        EXPECT_EQ(r->ReadBytes(r->FileLength(), 1), "");
        EXPECT_EQ(r->ReadBytes(-1, 1), "");
    }
}

TEST(GobReader, CloseReleasesAndReadsNothingAfterwards) {
    TempDir dir;
    GobReader r;
    ASSERT_TRUE(r.Open(dir.WriteFile("a.gob", BuildGob({{"episode.jk", "\"T\"\r\n"}}))));
    const GobEntry e = r.Entries()[0];
    // The moved-to reader keeps the open file and the directory.
    GobReader moved = std::move(r);
    EXPECT_EQ(moved.ReadFirstLine(e), "\"T\"");
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_TRUE(moved.Entries().empty());
    // After Close, reading by entry fails even though the entry's offset was valid before.
    EXPECT_FALSE(moved.ReadFirstLine(e));
    EXPECT_TRUE(moved.ReadLines(e).empty());
}

} // namespace
} // namespace gobshelf
