/*
 * Tests reading the details of an episode package built in memory: the title, type and level lines
 * of its episode file, the extra levels found below the jkl folder, level names taken from a cog
 * strings file, entries that clash with an index of counts, and the progress painted while
 * reading. Scan builds the bytes with BuildGob, opens them with a GobReader, and keeps the result,
 * the recording host and the bytes together in one Scanned. Several tests reuse one Scanned to
 * show that nothing carries over between packages. The line and name parsers are also tested on
 * their own.
 */
#include "details/EpisodeScan.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::GobFileEntry;
using support::RecordingHost;

using Counts = std::unordered_map<std::string, int>;

struct Scanned {
    DetailsState details;
    RecordingHost host;
    std::string bytes;
};

void Scan(Scanned& s, const std::vector<GobFileEntry>& entries, const Counts& counts = {},
          std::string_view fileName = "x.gob") {
    s.bytes = BuildGob(entries);
    GobReader reader;
    // An ASSERT here ends only this helper, so the caller's checks still run against whatever s
    // held before.
    ASSERT_TRUE(reader.OpenMemory(s.bytes)) << reader.ErrorText();
    s.details = ScanEpisodePackage(reader, fileName, counts, s.host);
}

// Where an entry's data lies in a package BuildGob made from entries.
LevelRow RowAt(const std::vector<GobFileEntry>& entries, std::size_t index, std::string file,
               std::string display) {
    // Data follows 16 bytes plus 136 per entry, in entry order; for seven entries the first data
    // starts at 16 + 952 = 968.
    std::size_t at = 16 + 136 * entries.size();
    for (std::size_t i = 0; i < index; ++i)
        at += entries[i].Data.size();
    return {std::move(file), std::move(display), static_cast<std::int32_t>(at),
            static_cast<std::int32_t>(entries[index].Data.size())};
}

TEST(EpisodeScan, LevelsComeFromTheEpisodeFileThenFromTheLevelFolder) {
    // The title is trimmed inside and outside its quotes. The commented line and the line not
    // starting with a digit add no level, while the lower-case keyword followed by a tab still
    // counts.
    const std::string episode = "  \" Dark Forces \"  \r\n"
                                "TYPE\t2\r\n"
                                "SEQ 2\r\n"
                                "# LEVEL commented.jkl\r\n"
                                "LEVEL nodigit.jkl\r\n"
                                "10: 0 1 LEVEL 01one.jkl 0 0 -1 -1\r\n"
                                "20: 0 1 level \t 02two.jkl 0 0 -1 -1\r\n"
                                "30: 0 1 LEVEL 03missing.jkl 0 0 -1 -1\r\n"
                                "end\r\n";
    // 02TWO.JKL matches the episode's 02two.jkl regardless of case. notes.txt and the file under
    // mat are not levels. extra.jkl, which the episode does not name, is added after the episode's
    // levels.
    const std::vector<GobFileEntry> entries = {
        {"jkl\\02TWO.JKL", "two"},         {"episode.jk", episode},
        {"jkl\\01one.jkl", "one"},         {"jkl\\extra.jkl", "extra"},
        {"jkl\\notes.txt", "not a level"}, {"mat\\x.jkl", "not below jkl"},
        {"jkl\\EXTRA.jkl", "extra again"},
    };
    Scanned s;
    Scan(s, entries, {}, "dark.gob");
    const DetailsState& d = s.details;
    EXPECT_EQ(d.EpisodeNameCaption, "Episode Name: Dark Forces");
    EXPECT_EQ(d.EpisodeType, 2);
    EXPECT_EQ(d.GOBNameCaption, "File Name: dark.gob - Multiplayer");
    // A level with no entry keeps offset and length 0, and display names are the file names in
    // capitals.
    const std::vector<LevelRow> expected = {
        RowAt(entries, 2, "01one.jkl", "01ONE.JKL"),
        RowAt(entries, 0, "02two.jkl", "02TWO.JKL"),
        {"03missing.jkl", "03MISSING.JKL", 0, 0},
        // Found again in a later entry of another case: the later entry's data wins.
        RowAt(entries, 6, "extra.jkl", "EXTRA.JKL"),
    };
    EXPECT_EQ(d.EpisodeLevelTable, expected);
    EXPECT_FALSE(d.ResourceClash);
    EXPECT_EQ(d.CogStringsOffset, 0);
    EXPECT_EQ(d.CogStringsLength, 0);
}

TEST(EpisodeScan, LevelLines) {
    // A level line starts with a digit, and the name is the first .jkl token after LEVEL, cut just
    // after .jkl and stripped of any path.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"10: 0 1 LEVEL\t01narshadda.jkl 0 0 -1 -1", "01narshadda.jkl"},
        {"10: 0 1 LEVEL \t \t01narshadda.jkl 0 0 -1 -1", "01narshadda.jkl"},
        {"1 level X.JKL", "X.JKL"},
        {"1 LEVEL a.jkl b.jkl", "a.jkl"},
        {"1 LEVEL a.jklx", "a.jkl"},
        {"# LEVEL x.jkl", std::nullopt},
        {"LEVEL x.jkl", std::nullopt},
        {" 1 LEVEL x.jkl", std::nullopt},
        {"1 LEVEL x.txt", std::nullopt},
        {"1 x.jkl LEVEL", std::nullopt},
        // Names never lead out of the folder the level is written into.
        {"1 LEVEL ..\\..\\windows\\evil.jkl", "evil.jkl"},
        {"1 LEVEL /etc/evil.jkl", "evil.jkl"},
        {"1 LEVEL C:evil.jkl", "evil.jkl"},
        {"1 LEVEL dir\\.jkl", ".jkl"},
    };
    for (const auto& [line, file] : cases)
        EXPECT_EQ(LevelFileOfEpisodeLine(line), file) << line;

    EXPECT_EQ(PlainFileName("a\\b/c:d.jkl"), "d.jkl");
    // Empty, dot and dot-dot names, and names ending in a separator, are refused.
    for (const char* refused : {"", ".", "..", "a\\..", "a/", "x:"})
        EXPECT_EQ(PlainFileName(refused), std::nullopt) << refused;
}

TEST(EpisodeScan, TypesAndKindSuffixes) {
    // The keyword must open the line, in any case; with no number after it the type is 0.
    EXPECT_EQ(TypeOfEpisodeLine("TYPE 2"), 2);
    EXPECT_EQ(TypeOfEpisodeLine("type\t2"), 2);
    EXPECT_EQ(TypeOfEpisodeLine("TYPE   9 x"), 9);
    EXPECT_EQ(TypeOfEpisodeLine("TYPE"), 0);
    EXPECT_EQ(TypeOfEpisodeLine(" TYPE 2"), std::nullopt);
    EXPECT_EQ(TypeOfEpisodeLine("SEQ 2"), std::nullopt);

    // The table pins the suffix for values past 3 as well; 0 and below give no suffix.
    const std::pair<std::int32_t, std::string_view> suffixes[] = {
        {-1, ""},
        {0, ""},
        {1, " - Singleplayer"},
        {2, " - Multiplayer"},
        {3, " - Singleplayer & Multiplayer"},
        {4, " - Multiplayer"},
        {9, " - Singleplayer & Multiplayer"},
        {127, " - Singleplayer & Multiplayer"},
        {128, " - Multiplayer"},
        {129, " - Multiplayer"},
    };
    for (const auto& [type, suffix] : suffixes)
        EXPECT_EQ(KindSuffix(type), suffix) << type;

    // The type of one package never carries over to the next.
    Scanned s;
    Scan(s, {{"episode.jk", "\"A\"\r\nTYPE 1\r\n"}});
    EXPECT_EQ(s.details.GOBNameCaption, "File Name: x.gob - Singleplayer");
    // This package names no TYPE, so the type falls back to 0 and the caption loses its suffix.
    Scan(s, {{"episode.jk", "\"B\"\r\n10: 0 1 LEVEL b.jkl\r\n"}});
    EXPECT_EQ(s.details.EpisodeType, 0);
    EXPECT_EQ(s.details.GOBNameCaption, "File Name: x.gob");
    EXPECT_EQ(s.details.EpisodeNameCaption, "Episode Name: B");
}

TEST(EpisodeScan, ASecondEpisodeFileReplacesTheLevelsOfTheFirst) {
    Scanned s;
    // A name like Episode.JK.bak still counts as an episode file, and the later one replaces the
    // title and levels.
    Scan(s, {{"episode.jk", "\"First\"\r\nTYPE 1\r\n1: LEVEL a.jkl\r\n2: LEVEL b.jkl\r\n"},
             {"Episode.JK.bak", "\"Second\"\r\n1: LEVEL c.jkl\r\n"}});
    ASSERT_EQ(s.details.EpisodeLevelTable.size(), 1u);
    EXPECT_EQ(s.details.EpisodeLevelTable[0].LevelFile, "c.jkl");
    EXPECT_EQ(s.details.EpisodeNameCaption, "Episode Name: Second");
    EXPECT_EQ(s.details.EpisodeType, 1); // the second names no type
}

TEST(EpisodeScan, TheEpisodeFileEndsWhereItsEntryEnds) {
    // The title line alone, then the next entry's text: the level of that text is not read.
    Scanned s;
    Scan(s, {{"episode.jk", "\"T\"\r\n"}, {"other.txt", "1: LEVEL x.jkl\r\nTYPE 3\r\n"}});
    EXPECT_TRUE(s.details.EpisodeLevelTable.empty());
    EXPECT_EQ(s.details.EpisodeType, 0);
    // An entry of length 0 has no title, and no line of the next entry becomes one.
    Scan(s, {{"episode.jk", ""}, {"other.txt", "\"Beyond\"\r\n1: LEVEL x.jkl\r\n"}});
    EXPECT_EQ(s.details.EpisodeNameCaption, "Episode Name: ");
    EXPECT_TRUE(s.details.EpisodeLevelTable.empty());
    // The last line ends at the entry's end, with or without a break there.
    Scan(s, {{"episode.jk", "\"T\"\r\n1: LEVEL a"},
             {"other.txt", std::string(5000, 'x') + ".jkl\r\n2: LEVEL b.jkl\r\n"}});
    // The name was cut at the entry's end as "a", which is not a .jkl name, so the next entry's
    // text never completes it.
    EXPECT_TRUE(s.details.EpisodeLevelTable.empty());
    // A CR at the entry's end closes the line even though its LF lies in the next entry.
    Scan(s, {{"episode.jk", "\"T\"\r\n1: LEVEL a.jkl\r"}, {"other.txt", "\n2: LEVEL b.jkl\r\n"}});
    ASSERT_EQ(s.details.EpisodeLevelTable.size(), 1u);
    EXPECT_EQ(s.details.EpisodeLevelTable[0].LevelFile, "a.jkl");
    Scan(s, {{"episode.jk", "\"T\"\r\n1: LEVEL a.jkl"}, {"other.txt", "x\r\n"}});
    ASSERT_EQ(s.details.EpisodeLevelTable.size(), 1u);
    EXPECT_EQ(s.details.EpisodeLevelTable[0].LevelFile, "a.jkl");
    Scan(s, {{"episode.jk", "\"Title\""}, {"other.txt", "more\"\r\n"}});
    EXPECT_EQ(s.details.EpisodeNameCaption, "Episode Name: Title");
    // A title shorter than two characters gives an empty name.
    Scan(s, {{"episode.jk", "\"\r\n"}});
    EXPECT_EQ(s.details.EpisodeNameCaption, "Episode Name: ");
}

TEST(EpisodeScan, StringsNameTheLevels) {
    // The lower-case key 03three names nothing, and a blank text leaves the file name in place. A
    // repeated key takes the later text. Lines with an unclosed text, or with a key that is not
    // first, are skipped, so extra.jkl keeps its file name.
    const std::string strings = "MSGS 5\r\n"
                                "  \"01NARSHADDA\" 0 \"Nar Shaddaa\"  \r\n"
                                "\"02TWO\" 0 \"  \"\r\n"
                                "\"03three\" 0 \"lower-case key\"\r\n"
                                "\"04FOUR\" 0 \"First\"\r\n"
                                "\"04FOUR\" 0 \"Second\"\r\n"
                                "\"EXTRA\" 0 \"three quotes\r\n"
                                "x\"EXTRA\" 0 \"not first\"\r\n";
    const std::vector<GobFileEntry> entries = {
        {"episode.jk", "\"E\"\r\n1: LEVEL 01narshadda.jkl\r\n2: LEVEL 02two.jkl\r\n"
                       "3: LEVEL 03three.jkl\r\n4: LEVEL 04four.jkl\r\n"},
        {"jkl\\extra.jkl", "x"},
        {"MISC\\CogStrings.uni", strings},
    };
    Scanned s;
    Scan(s, entries);
    std::vector<std::string> names;
    for (const LevelRow& row : s.details.EpisodeLevelTable)
        names.push_back(row.DisplayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Nar Shaddaa", "02TWO.JKL", "03THREE.JKL", "Second",
                                               "EXTRA.JKL"}));
    // RowAt serves here only to compute where the strings entry's data lies.
    const LevelRow where = RowAt(entries, 2, "", "");
    EXPECT_EQ(s.details.CogStringsOffset, where.DataOffset);
    EXPECT_EQ(s.details.CogStringsLength, where.DataLength);

    // The next package without strings leaves no location behind.
    Scan(s, {{"episode.jk", "\"E\"\r\n"}});
    EXPECT_EQ(s.details.CogStringsOffset, 0);
    EXPECT_EQ(s.details.CogStringsLength, 0);

    const auto cog = CogStringOfLine("\"K\" 0 \"T\"");
    ASSERT_TRUE(cog);
    EXPECT_EQ(cog->Key, "K");
    EXPECT_EQ(cog->Text, "T");
    EXPECT_FALSE(CogStringOfLine("\"K\" 0 \"T"));
}

TEST(EpisodeScan, ClashesAreListedAsOftenAsTheIndexHoldsThem) {
    const Counts counts = {{"mat\\a.mat", 2}, {"cog\\b.cog", 1}};
    Scanned s;
    // The episode file's data ends the package; the entries after it are still compared.
    Scan(s,
         {{"mat\\a.mat", ""},
          {"MAT\\A.MAT", ""},
          {"episode.jk", "\"E\"\r\n1: LEVEL a.jkl"},
          {"cog\\b.cog", ""},
          {"mat\\a.mat", ""}},
         counts);
    EXPECT_TRUE(s.details.ResourceClash);
    // MAT\A.MAT adds nothing, while each of the three other matching entries is listed as many
    // times as its count: 2 + 1 + 2 = five names.
    EXPECT_EQ(s.details.ClashNames,
              (std::vector<std::string>{"mat\\a.mat", "mat\\a.mat", "cog\\b.cog", "mat\\a.mat",
                                        "mat\\a.mat"}));
    // Duplicates drop out, keeping the order in which names first appear.
    EXPECT_EQ(DistinctClashNames(s.details.ClashNames),
              (std::vector<std::string>{"mat\\a.mat", "cog\\b.cog"}));

    Scan(s, {{"mat\\c.mat", ""}}, counts);
    EXPECT_FALSE(s.details.ResourceClash);
    EXPECT_TRUE(s.details.ClashNames.empty());
}

TEST(EpisodeScan, ProgressIsPaintedEveryHundredEntriesOfTheFirstTwoWalks) {
    // There are 250 entries in all, so each walk passes entries 100 and 200 and paints twice: four
    // paints across the two walks.
    std::vector<GobFileEntry> entries = {{"episode.jk", "\"E\"\r\n1: LEVEL a.jkl\r\n"}};
    for (int i = 1; i < 249; ++i)
        entries.push_back({"mat\\m" + std::to_string(i) + ".mat", ""});
    entries.push_back({"misc\\cogstrings.uni", std::string(1000, 'x')});
    Scanned s;
    Scan(s, entries, {}, "big.gob");

    // After the episode file the reader stands at the end of its data.
    const double length = static_cast<double>(s.bytes.size());
    const double read = static_cast<double>(16 + 136 * 250 + entries[0].Data.size()) / length;
    // Red follows the package length modulo 256; blue follows the share already read, rounded, and
    // is mirrored in the second walk.
    const int red = static_cast<int>(s.bytes.size() % 256);
    const int blue1 = static_cast<int>(std::lround(read * 255));
    const int blue2 = static_cast<int>(std::lround(255 - read * 255));
    ASSERT_EQ(s.host.Paints.size(), 4u);
    const double fractions[] = {0.35, 0.45, 0.7, 0.9};
    const int greens[] = {102, 204, 153, 51};
    const int blues[] = {blue1, blue1, blue2, blue2};
    for (std::size_t i = 0; i < 4; ++i) {
        const support::PaintCall& p = s.host.Paints[i];
        EXPECT_DOUBLE_EQ(p.Fraction, fractions[i]) << i;
        EXPECT_EQ(p.Red, red) << i;
        EXPECT_EQ(p.Green, greens[i]) << i;
        EXPECT_EQ(p.Blue, blues[i]) << i;
        EXPECT_EQ(p.Caption, "Reading big.gob") << i;
    }
    // Distinct blues show which walk each paint came from.
    EXPECT_NE(blue1, blue2);
}

} // namespace
} // namespace gobshelf
