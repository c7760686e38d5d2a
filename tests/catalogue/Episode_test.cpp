/*
 * Checks how episode data is read from level packages. It covers which line of episode.jk is the
 * type line and what number it yields, which level kind a type maps to, how the episode name comes
 * from the title line, which game an extension means, and how archive names are built and cut to
 * length. ReadEpisodeInfo is tested over GOBs built in memory, including entries whose lines must
 * not run into the next entry, and over two fixture files on disk.
 */
#include "catalogue/Episode.h"

#include "support/GobWriter.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;

const std::string kFixtures = std::string(GOBSHELF_FIXTURES_DIR) + "/gob/";

// The cases show that the keyword matches in any letter case and may follow one other character,
// while two leading blanks give 0. A three-digit number is read as its first two digits.
TEST(Episode, TypeLineGivesTypeAndKind) {
    struct Case {
        std::string typeLine;
        std::int32_t type;
        LevelKind kind;
    } cases[] = {
        {"TYPE 1", 1, LevelKind::SinglePlayer},
        {"TYPE\t2", 2, LevelKind::MultiPlayer},
        {"TYPE 10", 10, LevelKind::MultiPlayer},
        {"TYPE 128", 12, LevelKind::MultiPlayer}, // only two digits fit after the blank
        {"TYPE 9", 9, LevelKind::SinglePlayer},
        {"type 6", 6, LevelKind::MultiPlayer},
        {"\tTYPE 1", 1, LevelKind::SinglePlayer},
        {"  TYPE 1", 0, LevelKind::None}, // the window falls on the keyword's own letters
        {"TYPE x", 0, LevelKind::None},
        {"TYPE ", 0, LevelKind::None},
        {"xtYpE\t3", 3, LevelKind::SinglePlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeLine);
        // The case's line is third, after the title and an empty line, and "TYPE 7" follows it. No
        // case yields 7, so once a line counts as the type line the search ends there, even when
        // no number can be read from it.
        const std::int32_t type = LevelTypeOfLines({"\"Title\"", "", c.typeLine, "TYPE 7"});
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(KindOfLevelType(type), c.kind);
    }
}

TEST(Episode, WhichLineIsTheTypeLine) {
    // "TYPE" without a blank or tab after it is no type line; the search goes on.
    EXPECT_EQ(LevelTypeOfLines({"\"T\"", "TYPE2", "TYPE 5", "TYPE 7"}), 5);
    // The title line itself is examined first.
    EXPECT_EQ(LevelTypeOfLines({"\"Prototype 9\"", "TYPE 1"}), 0);
    // A title line that starts with TYPE and a blank gives its own number, so the later "TYPE 1"
    // is never reached.
    EXPECT_EQ(LevelTypeOfLines({"TYPE 3 title", "TYPE 1"}), 3);
    // No type line at all.
    EXPECT_EQ(LevelTypeOfLines({"\"T\"", "SEQ 1", "end"}), 0);
    // An empty list of lines gives 0, like a list without a type line.
    EXPECT_EQ(LevelTypeOfLines({}), 0);
}

// In these cases the kind follows the low eight bits. Bit 7 gives Mod (384 is 256 + 128), a zero
// low byte gives None (256, 1024), an odd value gives single-player and any other even value
// multi-player.
TEST(Episode, KindOfEveryTypeRange) {
    struct Case {
        std::int32_t type;
        LevelKind kind;
    } cases[] = {
        {0, LevelKind::None},          {1, LevelKind::SinglePlayer},
        {2, LevelKind::MultiPlayer},   {127, LevelKind::SinglePlayer},
        {126, LevelKind::MultiPlayer}, {128, LevelKind::Mod},
        {129, LevelKind::Mod},         {130, LevelKind::Mod},
        {256, LevelKind::None},        {257, LevelKind::SinglePlayer},
        {384, LevelKind::Mod},         {998, LevelKind::Mod}, // 998 has bit 7 set
        {1024, LevelKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindOfLevelType(c.type), c.kind) << c.type;
}

// The first and last bytes go whatever they are: "Plain" gives "lai", and a lone quote or an empty
// title gives an empty name. Other bytes, such as 0xE9, are kept unchanged.
TEST(Episode, EpisodeNameDropsFirstAndLastCharacter) {
    struct Case {
        std::string title, name;
    } cases[] = {
        {"\"Mos Eisley\"", "Mos Eisley"}, {"\"\"", ""}, {"\"", ""}, {"", ""}, {"Plain", "lai"},
        {"\"\xE9t\xE9\"", "\xE9t\xE9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EpisodeNameOfTitle(c.title), c.name) << c.title;
}

// Only the last extension counts, in any letter case. "notes.gob.txt" and "a.gobx" are not
// packages, a dotted folder name does not matter, and ".goo" alone is a MotS package.
TEST(Episode, GameFromTheExtension) {
    struct Case {
        std::string file;
        std::optional<GameKind> game;
    } cases[] = {
        {"X.GOB", GameKind::JK},         {"level.goo", GameKind::MotS},
        {"Mixed.Gob", GameKind::JK},     {"dir/a.b/LEVEL.GOO", GameKind::MotS},
        {"notes.gob.txt", std::nullopt}, {"gob", std::nullopt},
        {"a.gobx", std::nullopt},        {"old.gob/readme", std::nullopt},
        {".goo", GameKind::MotS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameOfContainer(c.file), c.game) << c.file;
}

// JK names turn "&" into "and" and drop apostrophes, while MotS names turn both into "_". Double
// quotes are dropped anywhere, not only at the ends. Blanks, tabs, dots, slashes and backslashes
// become "_" one for one, as "../..\x" giving six underscores shows.
TEST(Episode, ArchiveNames) {
    struct Case {
        GameKind game;
        std::int32_t type;
        std::string title, archive;
    } cases[] = {
        {GameKind::JK, 1, "\"Mos Eisley & Co's\"", "1.Mos_Eisley_and_Cos.rar"},
        {GameKind::MotS, 1, "\"Mos Eisley & Co's\"", "1.Mos_Eisley___Co_s.rar"},
        {GameKind::JK, 1, "\"\"", "1..rar"},
        {GameKind::MotS, 1, "\"\"", "1..rar"},
        {GameKind::JK, 12, "\"a\"b\"", "12.ab.rar"},
        {GameKind::JK, 0, "\"../..\\x\"", "0.______x.rar"},
        {GameKind::MotS, 2, "\"Caf\xE9 \t_9\"", "2.Caf____9.rar"},
        {GameKind::JK, 128, "&&", "128.andand.rar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelArchiveName(c.game, c.type, c.title), c.archive) << c.title;
    // A mod keeps its whole file name, extension included, inside the Mods folder.
    EXPECT_EQ(ModArchiveName("mymod.gob"), "Mods\\mymod.gob.rar");
}

// A name longer than a file system takes is cut to 143 bytes (after "Mods\\"), keeping the type
// prefix and ".rar", and never inside a UTF-8 character.
TEST(Episode, LongArchiveNamesAreCut) {
    const std::string title = "\"" + std::string(300, 'A') + "\"";
    // The prefix and ".rar" are counted: "1." plus 137 bytes plus ".rar" is 143 bytes, and with
    // the six-byte "12345." prefix only 133 title bytes fit.
    EXPECT_EQ(LevelArchiveName(GameKind::JK, 1, title), "1." + std::string(137, 'A') + ".rar");
    EXPECT_EQ(LevelArchiveName(GameKind::MotS, 12345, title),
              "12345." + std::string(133, 'A') + ".rar");
    const std::string fits = "1." + std::string(137, 'A') + ".rar";
    // A title of exactly 137 bytes fits without a cut.
    EXPECT_EQ(LevelArchiveName(GameKind::JK, 1, "\"" + std::string(137, 'A') + "\""), fits);

    struct Case {
        std::string file, archive;
    } cases[] = {
        {std::string(139, 'm'), "Mods\\" + std::string(139, 'm') + ".rar"},
        {std::string(200, 'm') + ".gob", "Mods\\" + std::string(139, 'm') + ".rar"},
        // A two-byte character cut after its first byte goes whole.
        {std::string(138, 'm') + "\xC3\xA9" + std::string(60, 'x') + ".gob",
         "Mods\\" + std::string(138, 'm') + ".rar"},
        // A three-byte character that ends at the cut stays.
        {std::string(136, 'm') + "\xE2\x82\xAC" + std::string(60, 'x') + ".gob",
         "Mods\\" + std::string(136, 'm') + "\xE2\x82\xAC.rar"},
        {std::string(137, 'm') + "\xE2\x82\xAC" + std::string(60, 'x') + ".gob",
         "Mods\\" + std::string(137, 'm') + ".rar"},
    };
    // For mods the 143 bytes cover the name and ".rar", leaving 139 bytes of file name, so a
    // longer name loses its ".gob" with the rest. After 138 "m" the 139th byte is the first of a
    // two-byte character, so the whole character goes; a three-byte character ending at byte 139
    // stays, while one ending at byte 140 goes.
    for (const Case& c : cases)
        EXPECT_EQ(ModArchiveName(c.file), c.archive) << c.file.size();
}

// "Episode.jk" is found whatever its letter case. A package without an episode file counts as a
// mod with type 128, even if some entry holds a TYPE line.
TEST(Episode, ReadFromContainers) {
    struct Case {
        const char* what;
        std::string bytes;
        EpisodeInfo info;
    } cases[] = {
        {"level",
         BuildGob({{"a.jkl", "x"}, {"Episode.jk", EpisodeJk("Mos Eisley & Co's", "2")}}),
         {true, "\"Mos Eisley & Co's\"", "Mos Eisley & Co's", 2}},
        {"mod", BuildGob({{"cog\\x.cog", "TYPE 1\r\n"}}), {false, "", "", 128}},
        {"no type line",
         BuildGob({{"episode.jk", "\"T\"\r\nSEQ 1\r\nend\r\n"}}),
         {true, "\"T\"", "T", 0}},
        // The search ends with the entry: the next entry's type line is not taken.
        {"type line only after the entry",
         BuildGob({{"episode.jk", "\"T\"\r\n"}, {"x", "TYPE 1\r\n"}}),
         {true, "\"T\"", "T", 0}},
        {"title line is the type line",
         BuildGob({{"episode.jk", EpisodeJk("Prototype 9", "1")}}),
         {true, "\"Prototype 9\"", "Prototype 9", 0}},
        // Nor does a line without a break take in the next entry's bytes.
        {"empty entry", BuildGob({{"episode.jk", ""}, {"x", "TYPE 3 here"}}), {true, "", "", 0}},
        {"last line without a break",
         BuildGob({{"episode.jk", "\"T\"\r\nTYPE"}, {"x", " 4\r\n"}}),
         {true, "\"T\"", "T", 0}},
        {"title without a break",
         BuildGob({{"episode.jk", "\"T\""}, {"x", "x\" TYPE 5\r\n"}}),
         {true, "\"T\"", "T", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GobReader r;
        ASSERT_TRUE(r.OpenMemory(c.bytes));
        const EpisodeInfo info = ReadEpisodeInfo(r);
        EXPECT_EQ(info.HasEpisode, c.info.HasEpisode);
        EXPECT_EQ(info.RawTitle, c.info.RawTitle);
        EXPECT_EQ(info.EpisodeName, c.info.EpisodeName);
        EXPECT_EQ(info.LevelType, c.info.LevelType);
    }
}

TEST(Episode, RealContainers) {
    GobReader r;
    ASSERT_TRUE(r.Open(kFixtures + "sample-vfs__episode__test2.gob"));
    const EpisodeInfo info = ReadEpisodeInfo(r);
    EXPECT_TRUE(info.HasEpisode);
    EXPECT_EQ(info.EpisodeName, "Test Episode 2");
    EXPECT_EQ(info.LevelType, 1);
    // The title from a real file gives an archive name of the same form: the type prefix, with
    // blanks turned into "_".
    EXPECT_EQ(LevelArchiveName(GameKind::JK, info.LevelType, info.RawTitle),
              "1.Test_Episode_2.rar");

    ASSERT_TRUE(r.Open(kFixtures + "sample-vfs__mod2__mod.gob"));
    EXPECT_FALSE(ReadEpisodeInfo(r).HasEpisode);
    // The mod fixture has no episode file and is typed 128, the value that KindOfLevelType maps to
    // Mod.
    EXPECT_EQ(ReadEpisodeInfo(r).LevelType, 128);
}

} // namespace
} // namespace gobshelf
