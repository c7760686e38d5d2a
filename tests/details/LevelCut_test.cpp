/*
 * Tests cutting a level out of package bytes. The bytes at an offset and length are copied line by
 * line with every break written as CR LF. World things lines are rewritten under the thing-limit
 * choice, and progress is reported at hundredth bytes. The tests also build a one-level episode
 * file and a level file name kept inside its folder.
 */
#include "details/LevelCut.h"

#include <gtest/gtest.h>

#include <vector>

namespace gobshelf {
namespace {

// Treats the whole string as the level's location.
std::string CutAll(std::string_view level, const ThingLimitChoice& choice) {
    return CutLevel(level, 0, static_cast<std::int64_t>(level.size()), choice);
}

TEST(LevelCut, TheWorldThingsLineIsRewrittenOnlyWhileTheBoxIsEnabledAndTicked) {
    // The fields read as enabled, ticked and raised: the third picks 16000 over 640, and either of
    // the first two being false leaves the line alone.
    const ThingLimitChoice standard{true, true, false};
    const ThingLimitChoice raised{true, true, true};
    // A matching line must open with the words, in any case, and comes out in one fixed spelling
    // with the new number.
    struct Case {
        const char* name;
        std::string level;
        ThingLimitChoice choice;
        std::string cut;
    } cases[] = {
        {"standard limit", "a\r\nWorld things 1500\r\nb\r\n", standard,
         "a\r\nWorld things 640\r\nb\r\n"},
        {"raised limit", "World things 1500\r\n", raised, "World things 16000\r\n"},
        {"capital letters", "WORLD THINGS 1500\r\n", standard, "World things 640\r\n"},
        {"a leading blank", " World things 1500\r\n", standard, " World things 1500\r\n"},
        {"a leading tab", "\tWorld things 1500\r\n", standard, "\tWorld things 1500\r\n"},
        {"several lines", "world things 1\r\nx\r\nWorld Things 2\r\n", raised,
         "World things 16000\r\nx\r\nWorld things 16000\r\n"},
        {"box disabled", "World things 1500\r\n", {false, true, false}, "World things 1500\r\n"},
        {"box not ticked", "World things 1500\r\n", {true, false, true}, "World things 1500\r\n"},
        {"last line without a break", "a\r\nWorld things 9", standard, "a\r\nWorld things 640\r\n"},
        {"other breaks become CR LF", "a\nb\rc\r\n\r\nd", standard, "a\r\nb\r\nc\r\n\r\nd\r\n"},
        {"empty", "", standard, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutAll(c.level, c.choice), c.cut) << c.name;
}

TEST(LevelCut, OnlyTheLevelsBytesAreCut) {
    const std::string package = "HEADER\r\nlevel 1\r\nlevel 2\r\nNEXT ENTRY\r\n";
    const ThingLimitChoice choice;
    // Offset 8 skips HEADER and its CR LF; 18 bytes then reach the end of level 2's break.
    EXPECT_EQ(CutLevel(package, 8, 18, choice), "level 1\r\nlevel 2\r\n");
    // The last line ends at the location's end, never taking in the bytes after it.
    EXPECT_EQ(CutLevel(package, 8, 12, choice), "level 1\r\nlev\r\n");
    EXPECT_EQ(CutLevel(package, 8, 8, choice), "level 1\r\n"); // the LF lies beyond
    // Negative values, or a location running past or starting beyond the bytes, give an empty cut.
    for (const auto& [offset, length] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{8, 100}, {-8, 18}, {8, -1}, {100, 0}})
        EXPECT_EQ(CutLevel(package, offset, length, choice), "") << offset << " " << length;
}

TEST(LevelCut, ProgressPointsAreTheHundredthBytes) {
    // Lines of 98 characters and a break: every break ends on a multiple of 100.
    const std::string line(98, 'x');
    const std::string level = line + "\r\n" + line + "\r\nshort\r\n";
    std::vector<std::pair<std::int64_t, std::size_t>> calls;
    CutLevel(
        level, 0, static_cast<std::int64_t>(level.size()), {},
        [&](std::int64_t position, std::size_t length) { calls.emplace_back(position, length); });
    // Each call gets the position reached and the line's length without its break; the short line
    // ends at 207 and passes no hundredth byte.
    EXPECT_EQ(calls, (std::vector<std::pair<std::int64_t, std::size_t>>{{100, 98}, {200, 98}}));
}

TEST(LevelCut, OneLevelEpisodeFile) {
    // The title and file name are trimmed and placed into a fixed one-level template.
    EXPECT_EQ(OneLevelEpisodeFile(" Nar Shaddaa Run ", " 01narshadda.jkl "),
              "\"Nar Shaddaa Run\"\r\n"
              "\r\n"
              "TYPE 9\r\n"
              "\r\n"
              "SEQ 1\r\n"
              "\r\n"
              "10: 0 1 LEVEL 01narshadda.jkl 0 0 -1 -1\r\n"
              "\r\n"
              "end\r\n");
}

TEST(LevelCut, TheLevelFileNameStaysInItsFolder) {
    EXPECT_EQ(LevelCutFileName(" 01narshadda.jkl "), "01narshadda.jkl");
    EXPECT_EQ(LevelCutFileName("..\\..\\autoexec.jkl"), "autoexec.jkl");
    EXPECT_EQ(LevelCutFileName("/tmp/x.jkl"), "x.jkl");
    EXPECT_EQ(LevelCutFileName("D:x.jkl"), "x.jkl");
    // Blank, dot and dot-dot names, and names with a trailing separator, give no name.
    for (const char* refused : {"", "  ", "..", " . ", "jkl\\"})
        EXPECT_EQ(LevelCutFileName(refused), std::nullopt) << refused;
}

} // namespace
} // namespace gobshelf
