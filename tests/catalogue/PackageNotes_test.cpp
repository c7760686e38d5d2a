// The notes of a stored package: which entries of its archive are shown as text or pictures,
// how their text is decoded, what happens with archives that cannot be read, and the limits on
// what is kept in memory.
#include "catalogue/ArchiverTool.h"
#include "catalogue/PackageNotes.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;

// A small episode container stored beside the notes, which is listed but never shown.
const std::string kPackage = support::BuildGob(
    {{"episode.jk", support::EpisodeJk("My Pack", "1")}, {"jkl\\level.jkl", "level"}});
// The start of a PNG file: the notes keep a picture's bytes as they are, undecoded.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "pixels";

// The fixture holds a levels folder with JK and JK/Mods, a data folder, the embedded archiver
// image and the shared archive reader. Archives are packed with the archiver tool and read back
// through the notes.
class PackageNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.Join("levels/JK/Mods"));
        fs::create_directories(dir.Join("data"));
        state.LevelsFolder = dir.Join("levels");
        state.DataFolder = dir.Join("data");
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
    }

    // Stores the files (name, bytes) in the archive JK/<archiveName> as the catalogue pass
    // does, in this order.
    void Store(const std::string& archiveName,
               const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : files)
            paths.push_back(dir.WriteFile("staging/" + name, bytes));
        // The archiver is written out for each Store and removed after it, and the staging files
        // are deleted, so each call starts from a clean folder.
        ASSERT_TRUE(WriteArchiver(state));
        std::string relative = "levels/JK/" + archiveName;
        // Archive names use backslashes, while the path on disk needs forward slashes.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        ASSERT_EQ(RunArchiver(state, host, PackArguments(dir.Join(relative), paths)), 0);
        RemoveArchiver(state);
        fs::remove_all(dir.Join("staging"));
    }

    PackageNotes Notes(const std::string& archiveName) {
        // The entry names the archive relative to the game's folder in the levels folder, with the
        // title "My Pack".
        return ReadStoredPackageNotes(state, GameKind::JK, {archiveName, "My Pack", 1});
    }

    support::TempDir dir;
    AppState state;
    support::RecordingHost host;
};

// One line per listed entry (name, size in bytes and kind), so a whole listing compares in one
// check.
std::vector<std::string> Listed(const PackageNotes& notes) {
    std::vector<std::string> out;
    for (const NoteEntry& e : notes.Entries)
        out.push_back(e.Name + " " + std::to_string(e.Size) + " " +
                      (e.Kind == NoteKind::Text      ? "text"
                       : e.Kind == NoteKind::Picture ? "picture"
                                                     : "other"));
    return out;
}

TEST_F(PackageNotesTest, ReadmesAndPicturesOfAStoredArchiveAreShownTheRestListed) {
    // Windows-1252 bytes with CR LF, a lone CR and a trailing DOS end-of-file mark.
    const std::string cp1252 = "Caf\xe9 \x93Sith\x94\r\n--------\r\nline\rnext\r\n\x1a";
    const std::string utf8 = "\xef\xbb\xbfna\xc3\xafve \xe2\x80\x94 UTF-8\n";
    const std::string bareText = "Thanks to\r\n  everyone\r\n";
    const std::string nfo = "  /\\_/\\\r\n ( o.o )\r\n";
    // Binary bytes under a name without an extension, which must be listed but not shown.
    const std::string binary = std::string("MZ\x90\0\x03\0\0\0", 8) + "code";
    Store("Mods\\1.My_Pack.rar", {{"mypack.gob", kPackage},
                                  {"readme.txt", cp1252},
                                  {"shot.PNG", kPicture},
                                  {"utf8.TXT", utf8},
                                  {"THANKS", bareText},
                                  {"group.nfo", nfo},
                                  {"SETUP", binary},
                                  {"level.cfg", "x"}});

    const PackageNotes notes = Notes("Mods\\1.My_Pack.rar");
    EXPECT_EQ(notes.Error, "");
    // Entries are listed in archive order with their real sizes. The kind comes from the extension
    // whatever its case, and a name without one is text only if its bytes look like text, as
    // THANKS and SETUP show.
    const std::vector<std::string> listed{
        "mypack.gob " + std::to_string(kPackage.size()) + " other",
        "readme.txt " + std::to_string(cp1252.size()) + " text",
        "shot.PNG " + std::to_string(kPicture.size()) + " picture",
        "utf8.TXT " + std::to_string(utf8.size()) + " text",
        "THANKS " + std::to_string(bareText.size()) + " text",
        "group.nfo " + std::to_string(nfo.size()) + " text",
        "SETUP " + std::to_string(binary.size()) + " other",
        "level.cfg 1 other"};
    EXPECT_EQ(Listed(notes), listed);

    ASSERT_EQ(notes.Texts.size(), 4u);
    EXPECT_EQ(notes.Texts[0].Name, "readme.txt");
    // The Windows-1252 bytes come out as UTF-8, every break becomes LF, and the end-of-file mark
    // is dropped.
    EXPECT_EQ(notes.Texts[0].Text,
              "Caf\xc3\xa9 \xe2\x80\x9cSith\xe2\x80\x9d\n--------\nline\nnext\n");
    // The UTF-8 text loses only its byte-order mark.
    EXPECT_EQ(notes.Texts[1].Text, "na\xc3\xafve \xe2\x80\x94 UTF-8\n");
    EXPECT_EQ(notes.Texts[2].Name, "THANKS");
    EXPECT_EQ(notes.Texts[2].Text, "Thanks to\n  everyone\n");
    EXPECT_EQ(notes.Texts[3].Text, "  /\\_/\\\n ( o.o )\n");
    for (const NoteText& t : notes.Texts)
        EXPECT_FALSE(t.Cut) << t.Name;
    ASSERT_EQ(notes.Pictures.size(), 1u);
    EXPECT_EQ(notes.Pictures[0].Name, "shot.PNG");
    EXPECT_EQ(notes.Pictures[0].Bytes, kPicture);
}

TEST_F(PackageNotesTest, APackageWithoutNotesHasOnlyItsEntries) {
    Store("1.My_Pack.rar", {{"mypack.gob", kPackage}});
    const PackageNotes notes = Notes("1.My_Pack.rar");
    EXPECT_EQ(notes.Error, "");
    // With only the container stored there is nothing to show, yet the entry list still holds it.
    EXPECT_FALSE(notes.HasNotes());
    EXPECT_EQ(Listed(notes),
              std::vector<std::string>{"mypack.gob " + std::to_string(kPackage.size()) + " other"});
}

// Every way the archive can fail to be read gives a sentence naming the archive; what was read
// before a problem is kept.
TEST_F(PackageNotesTest, ArchivesThatCannotBeReadSayWhy) {
    Store("1.My_Pack.rar", {{"readme.txt", "Read me first.\r\n"}, {"mypack.gob", kPackage}});
    // The whole archive is read back so that a copy of it can be cut short.
    const std::string whole = support::ReadFileBytes(dir.Join("levels/JK/1.My_Pack.rar"));
    // Cut inside the package's data, after the readme.
    dir.WriteFile("levels/JK/2.Cut.rar", whole.substr(0, whole.size() - kPackage.size() / 2));
    dir.WriteFile("levels/JK/3.Junk.rar", "this is no archive at all");

    // Messages name the archive with the platform's separator, while the names passed in use
    // backslashes.
    const std::string jk = "JK" + std::string(1, platform::Separator());
    // Each case gives the expected start of the message and how many texts survive. In the cut
    // archive the readme was stored before the damaged package data, so its one text is kept.
    struct Case {
        const char* What;
        std::string ArchiveName;
        std::string Error;
        std::size_t Texts;
    } cases[] = {
        {"missing", "4.Gone.rar",
         "The archive " + jk +
             "4.Gone.rar is no longer in the levels folder. Refresh looks at the levels folder "
             "again.",
         0},
        {"no archive", "3.Junk.rar",
         "The archive " + jk + "3.Junk.rar could not be read: it is not a ZIP, 7z or RAR archive.",
         0},
        {"cut short", "2.Cut.rar",
         "The archive " + jk + "2.Cut.rar could not be read to its end: ", 1},
        {"leaves its folder", "..\\..\\secret.rar",
         "The archive name ..\\..\\secret.rar leads out of the game's folder in the levels folder, "
         "so Gobshelf does not open it.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const PackageNotes notes = Notes(c.ArchiveName);
        // Only the start is compared, because the cut case goes on with the reader's own reason.
        EXPECT_TRUE(notes.Error.starts_with(c.Error)) << notes.Error;
        ASSERT_EQ(notes.Texts.size(), c.Texts);
        if (c.Texts) {
            EXPECT_EQ(notes.Texts[0].Text, "Read me first.\n");
        }
    }

    // Without an archive reader, the notes hold a message instead of a reading.
    state.Archives = nullptr;
    EXPECT_EQ(Notes("1.My_Pack.rar").Error,
              "This program cannot read archives, so it cannot show the notes.");
}

// Line breaks of every kind become LF. Windows-1252 bytes, UTF-8 with its mark, and UTF-16 of
// either byte order all come out as UTF-8, and trailing DOS end-of-file marks go.
TEST(PackageNotes, TextsAreDecodedWithLineFeedsOnly) {
    const struct {
        const char* What;
        std::string Bytes;
        std::string Text;
    } cases[] = {
        {"CR LF, lone CR and LF mixed", "a\r\nb\rc\nd\r\r\ne", "a\nb\nc\nd\n\ne"},
        {"Windows-1252", "\x80 \xe9\xe8 \x85", "\xe2\x82\xac \xc3\xa9\xc3\xa8 \xe2\x80\xa6"},
        {"UTF-8 with its mark", "\xef\xbb\xbf\xc3\xa9", "\xc3\xa9"},
        {"UTF-16 little endian", std::string("\xff\xfeh\0\xe9\0\r\0\n\0", 10), "h\xc3\xa9\n"},
        {"UTF-16 big endian, a pair and a lone surrogate",
         std::string("\xfe\xff\xd8\x3d\xde\x00\xdc\x00", 8), "\xf0\x9f\x98\x80\xef\xbf\xbd"},
        {"DOS end-of-file marks", "end\r\n\x1a\x1a", "end\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteTextOf(c.Bytes), c.Text) << c.What;
}

TEST(PackageNotes, NamesAndBytesDecideWhatIsShown) {
    // The kind comes from the extension of the last path part, after a slash or backslash, in any
    // case.
    EXPECT_EQ(NoteKindOfName("docs/ReadMe.TXT"), NoteNameKind::Text);
    EXPECT_EQ(NoteKindOfName("a.b/file.nfo"), NoteNameKind::Text);
    EXPECT_EQ(NoteKindOfName("shots\\one.jpeg"), NoteNameKind::Picture);
    EXPECT_EQ(NoteKindOfName("x.GIF"), NoteNameKind::Picture);
    EXPECT_EQ(NoteKindOfName("x.bmp"), NoteNameKind::Picture);
    // Only the final extension counts, and .diz is not among the text extensions.
    EXPECT_EQ(NoteKindOfName("x.jpg.gob"), NoteNameKind::Other);
    EXPECT_EQ(NoteKindOfName("file_id.diz"), NoteNameKind::Other);
    // A dot inside a folder name, or a dot with nothing after it, leaves the name without an
    // extension, so the bytes decide.
    EXPECT_EQ(NoteKindOfName("docs.v2/README"), NoteNameKind::TextIfItLooksLikeIt);
    EXPECT_EQ(NoteKindOfName("README."), NoteNameKind::TextIfItLooksLikeIt);

    // Tabs, line breaks, form feeds, escape sequences and the end-of-file mark all count as text.
    EXPECT_TRUE(LooksLikeText("plain\ttext\r\n\f\x1b[1mbold\x1b[0m\x1a"));
    EXPECT_FALSE(LooksLikeText(std::string("text\0", 5)));
    // A NUL marks the bytes as binary, and empty bytes are not text.
    EXPECT_FALSE(LooksLikeText(""));
    // Two stray controls in a hundred bytes pass, three do not.
    std::string bytes(100, 'a');
    bytes[10] = bytes[20] = '\x01';
    EXPECT_TRUE(LooksLikeText(bytes));
    bytes[30] = '\x02';
    EXPECT_FALSE(LooksLikeText(bytes));
}

// A reader of made-up archives: each entry's header and how much data it gives, in pieces,
// without the data ever existing as a whole.
class MadeUpReader : public ArchiveReader {
public:
    struct Entry {
        ArchiveEntry Header;
        std::size_t Bytes = 0;
        std::string Pattern = "a"; // the data: this, over and over
    };
    std::vector<Entry> Entries;
    // Filled by the const Read, hence mutable; it shows which entries Begin refused.
    mutable std::vector<std::string> Skipped; // entries whose data the sink did not want

    ArchiveContents List(const std::string&) const override { return {}; }
    std::string Read(const std::string&, ArchiveSink& sink) const override {
        for (std::size_t i = 0; i < Entries.size(); ++i) {
            const Entry& e = Entries[i];
            // A false Begin is how the sink refuses an entry: its data is never produced and its
            // name is recorded.
            if (!sink.Begin(i, e.Header)) {
                Skipped.push_back(e.Header.Name);
                continue;
            }
            std::string piece;
            for (std::size_t done = 0; done < e.Bytes;) {
                piece.clear();
                // Pieces are at most 64 KiB, and the pattern is indexed by absolute position, so
                // the data repeats seamlessly across pieces and no entry is ever held whole.
                while (piece.size() < std::min<std::size_t>(1 << 16, e.Bytes - done))
                    piece += e.Pattern[(done + piece.size()) % e.Pattern.size()];
                // A false Data or End stops the whole read, which then returns an empty string.
                if (!sink.Data(piece.data(), piece.size())) return {};
                done += piece.size();
            }
            if (!sink.End()) return {};
        }
        return {};
    }
};

// Builds a header whose size may be marked unknown, with a type that defaults to a file.
ArchiveEntry Header(std::string name, std::uint64_t size, bool known = true,
                    ArchiveEntryType type = ArchiveEntryType::File) {
    ArchiveEntry header;
    header.Name = std::move(name);
    header.Size = size;
    header.SizeKnown = known;
    header.Type = type;
    return header;
}

// The limits hold for the bytes the archive gives, whatever its headers claim.
TEST(PackageNotes, WhatIsKeptInMemoryIsLimited) {
    constexpr std::size_t MB = std::size_t{1} << 20;
    MadeUpReader reader;
    // UTF-8 text cut by the limit right after the first byte of a character.
    reader.Entries.push_back({Header("long.txt", 0, false), kMaxNoteTextBytes + 100, "\xc3\xa9z"});
    // Its header claims 1000 bytes but it gives 40 MB. Nothing of it is kept, as its Other kind
    // below shows.
    reader.Entries.push_back({Header("liar.png", 1000), 40 * MB});
    // A header already over the picture limit is refused at Begin.
    reader.Entries.push_back({Header("huge.jpg", kMaxNotePictureBytes + 1), 1});
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "4.bmp"})
        reader.Entries.push_back({Header(name, 30 * MB), 30 * MB});
    reader.Entries.push_back({Header("late.txt", 3 * MB), 3 * MB});
    reader.Entries.push_back({Header("secret.txt", 10), 10});
    // Encrypted, link and folder entries are refused at Begin as well.
    reader.Entries.back().Header.Encrypted = true;
    reader.Entries.push_back({Header("link.txt", 0, true, ArchiveEntryType::Link), 0});
    reader.Entries.push_back({Header("folder", 0, true, ArchiveEntryType::Folder), 0});

    const PackageNotes notes = ReadPackageNotes(reader, "made-up");
    EXPECT_EQ(notes.Error, "");
    ASSERT_EQ(notes.Texts.size(), 2u);
    EXPECT_TRUE(notes.Texts[0].Cut);
    // Still UTF-8 (not read as Windows-1252 for the broken end), without the broken end.
    EXPECT_EQ(notes.Texts[0].Text.size(), kMaxNoteTextBytes - 1);
    EXPECT_EQ(notes.Texts[0].Text.substr(0, 6), "\xc3\xa9z\xc3\xa9z");
    // The kept text stops after a whole character, so it ends on the pattern's 'z'.
    EXPECT_EQ(notes.Texts[0].Text.back(), 'z');

    // Three 30 MB pictures fit beside the text; the fourth would pass the total, and the text
    // after it gets what is left.
    std::vector<std::string> pictures;
    for (const NotePicture& p : notes.Pictures)
        pictures.push_back(p.Name + " " + std::to_string(p.Bytes.size() / MB));
    EXPECT_EQ(pictures, (std::vector<std::string>{"1.bmp 30", "2.bmp 30", "3.bmp 30"}));
    EXPECT_EQ(notes.Texts[1].Name, "late.txt");
    EXPECT_TRUE(notes.Texts[1].Cut);
    // The first text is charged its full limit, not the one byte short it keeps, and the three
    // pictures take 90 MB; late.txt gets what is left of the total.
    EXPECT_EQ(notes.Texts[1].Text.size(), kMaxNotesBytes - kMaxNoteTextBytes - 90 * MB);
    // Eleven entries were given, and the folder is the only one left out.
    EXPECT_EQ(notes.Entries.size(), 10u); // the folder is not listed
    EXPECT_EQ(notes.Entries[1].Kind, NoteKind::Other);
    // 4.bmp is refused because its declared 30 MB would pass the total. liar.png is absent because
    // Begin accepted it.
    EXPECT_EQ(reader.Skipped,
              (std::vector<std::string>{"huge.jpg", "4.bmp", "secret.txt", "link.txt", "folder"}));

    MadeUpReader many;
    // With 10003 one-byte texts, the listing stops at 10000 entries, only listed entries get
    // texts, and the three beyond are just counted.
    for (int i = 0; i < 10003; ++i)
        many.Entries.push_back({Header("f" + std::to_string(i) + ".txt", 1), 1});
    const PackageNotes counted = ReadPackageNotes(many, "made-up");
    EXPECT_EQ(counted.Entries.size(), 10000u);
    EXPECT_EQ(counted.Texts.size(), 10000u);
    EXPECT_EQ(counted.UnlistedEntries, 3u);
}

} // namespace
} // namespace gobshelf
