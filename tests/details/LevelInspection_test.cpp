/*
 * Checks how level text is read for the details view. The tests cover counting world things and
 * player starts, picking the chosen level's texts out of the cogstrings, text heights, the
 * thing-limit offer and the walkplayers caption and colour. They also check InspectLevel on a
 * package built in memory with BuildGob and read by ScanEpisodePackage. Most tests build their
 * input with Lines and walk a table of named cases, streaming each name into the failure message
 * so a failing row can be found.
 */
#include "details/EpisodeScan.h"
#include "details/LevelInspection.h"
#include "support/GobWriter.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::BuildGob;

// Ends every line with CRLF, the last one included, so Lines({"a", "b"}) gives "a\r\nb\r\n" and
// each built level closes with a line break.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// Counts over the whole string as a location: offset 0 and the full size as a signed 64-bit
// length, the form CountLevel takes for a file inside a package.
LevelCounts CountAll(const std::string& level) {
    return CountLevel(level, 0, static_cast<std::int64_t>(level.size()));
}

// The expected counts fix these rules. A template line with type=player names a player start by
// what comes before its first blank or tab, with surrounding blanks trimmed. Nothing is counted
// without a "World things" line at a line's start, or when it says 0. Each pattern counts at most
// once per thing line: in the two-pattern case each line holds both names, giving 2 + 2 = 4. A
// template written twice counts twice.
TEST(LevelInspection, PlayerStartsAreCountedAfterTheWorldThingsLine) {
    const std::string blankTemplate = "walkplayer _walkplayer type=player thingflags=0x1";
    const std::string tabTemplate = "walkplayer\t_walkplayer\ttype=player";
    const std::string thing = "12: walkplayer walkplayer 0.1 0.2 0.3";
    // Each case pairs a level text with the expected {world things, player starts}; the name only
    // labels failures.
    struct Case {
        const char* name;
        std::string level;
        LevelCounts counts;
    } cases[] = {
        {"blank template", Lines({blankTemplate, "World things 10", thing}), {10, 1}},
        {"tab template", Lines({tabTemplate, "World things 10", thing}), {10, 1}},
        {"padded tab template",
         Lines({" walkplayer \tx type=player", "World things 3", thing}),
         {3, 1}},
        {"a longer name is another template",
         Lines({blankTemplate, "World things 10", "12: walkplayer2 walkplayer2 0.1"}),
         {10, 0}},
        {"lines before World things",
         Lines({blankTemplate, thing, thing, "World things 10", thing}),
         {10, 1}},
        {"any case",
         Lines({"WalkPlayer x TYPE=PLAYER", "WORLD THINGS 7", "1: WALKPLAYER x"}),
         {7, 1}},
        {"two patterns on one line",
         Lines({blankTemplate, "bot _bot type=player", "World things 20", "1: walkplayer bot 0",
                "2: bot walkplayer 0 bot"}),
         {20, 4}},
        {"the same template twice",
         Lines({blankTemplate, blankTemplate, "World things 20", thing}),
         {20, 2}},
        {"a template after World things counts at once",
         Lines({"World things 5", "x x type=player", "1: x x 0"}),
         {5, 2}},
        {"a name holding a blank",
         Lines({"my start\tx type=player", "World things 5", "1: my start here", "2: my  start"}),
         {5, 1}},
        {"no World things line", Lines({blankTemplate, thing}), {0, 0}},
        {"World things not at the line's start",
         Lines({blankTemplate, " World things 10", thing}),
         {0, 0}},
        {"World things 0", Lines({blankTemplate, "World things 0", thing}), {0, 0}},
        {"no template", Lines({"World things 10", thing}), {10, 0}},
        {"lone LF and CR breaks",
         blankTemplate + "\nWorld things 9\r" + thing + "\n" + thing,
         {9, 2}},
    };
    // Every case runs on the whole string through CountAll.
    for (const Case& c : cases)
        EXPECT_EQ(CountAll(c.level), c.counts) << c.name;
}

TEST(LevelInspection, ALocationOutsideThePackageReadsNothing) {
    const std::string level = Lines({"walkplayer x type=player", "World things 10",
                                     "1: walkplayer"
                                     " a"});
    const auto size = static_cast<std::int64_t>(level.size());
    // The whole level counts {10, 1}, so the empty results below come from the ranges alone and
    // not from the text.
    EXPECT_EQ(CountLevel(level, 0, size), (LevelCounts{10, 1}));
    // In order: one byte past the end, a negative offset, a start at the end, a negative length,
    // and an offset past the end with zero length; each gives the default LevelCounts.
    for (const auto& [offset, length] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {0, size + 1}, {-1, 5}, {size, 1}, {5, -1}, {size + 10, 0}})
        EXPECT_EQ(CountLevel(level, offset, length), LevelCounts{}) << offset << " " << length;
    // The last line ends at the location's end: "1: walkplayer a" cut to "1: walkplay" is no
    // player start.
    EXPECT_EQ(CountLevel(level, 0, size - 6), (LevelCounts{10, 0}));
    // LevelTexts takes the same offset-and-length location and returns nothing when it starts at
    // the end and runs past it.
    EXPECT_TRUE(LevelTexts(level, size, 5, "a.jkl").empty());
}

TEST(LevelInspection, TextsOfTheChosenLevel) {
    // The lines test key matching for the level "01narshadda.jkl". Letter case is ignored, and
    // blanks around a line are allowed. Only the part before the last "_text_" must equal the
    // level's name, so "01narshadda_text_x_text_02" is dropped. Lines lacking four quotes or
    // lacking the marker are dropped too, and so is the MSGS line.
    const std::string strings = Lines({
        "MSGS 8",
        "\"01narshadda_text_00\" 0 \"^The Landing\"",
        "   \"01NarShadda_TEXT_01\" 0 \"3 guards\"   ",
        "\"02other_text_00\" 0 \"another level\"",
        "\"01narshadda_text_x_text_02\" 0 \"the last marker decides\"",
        "\"01narshadda_text_03\" 0 \"three quotes",
        "\"01narshadda\" 0 \"no marker\"",
        "\"01narshadda_text_04\" 0 \"^\"",
        "x\"01narshadda_text_05\" 0 \"text\"",
        "_text_ \"01narshadda\" \"a\" \"b\"",
    });
    const std::vector<LevelText> texts =
        LevelTexts(strings, 0, static_cast<std::int64_t>(strings.size()), "01narshadda.jkl");
    // Each entry is {text, heading, height}. A leading caret marks a heading and is stripped, so
    // "^" alone gives an empty heading of height 0. The heights come from TextHeight: "The
    // Landing" gives 11 and "3 guards" gives 11.
    const std::vector<LevelText> expected = {
        {"The Landing", true, 11},
        {"3 guards", false, 11},
        {"", true, 0},
        // The key runs from the first quote, wherever the line starts.
        {"text", false, 4},
    };
    EXPECT_EQ(texts, expected);

    // Headings and plain texts each get their own font, size and colour.
    EXPECT_EQ(StyleOfLevelText(true).FontFace, "Impact");
    EXPECT_EQ(StyleOfLevelText(true).Points, 16);
    EXPECT_EQ(StyleOfLevelText(true).Colour, (Rgb{128, 128, 0}));
    EXPECT_EQ(StyleOfLevelText(false).FontFace, "Arial Black");
    EXPECT_EQ(StyleOfLevelText(false).Points, 10);
    EXPECT_EQ(StyleOfLevelText(false).Colour, (Rgb{128, 0, 0}));
}

TEST(LevelInspection, TextHeights) {
    // The cases fit the text's length plus any number it starts with, held between 0 and the
    // largest int32. "3 guards" gives 8 + 3 = 11, " 7" gives 2 + 7 = 9, "+1 a" gives 4 + 1 = 5,
    // "-20 x" gives 5 - 20, held at 0, and "2.5 x" gives 5 + 2.5 = 7.5, which comes out as 8.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"", 0},     {"abc", 3},   {"3 guards", 11}, {"2.5 x", 8},
        {" 7", 9},   {"-20 x", 0}, {"x 20", 4},      {"99999999999999999999", 2147483647},
        {"+1 a", 5}, {"1.", 3},
    };
    // A failure names the caption that gave the wrong height.
    for (const auto& [caption, height] : cases)
        EXPECT_EQ(TextHeight(caption), height) << caption;
}

TEST(LevelInspection, ThingLimitOffer) {
    // raised says whether the limit is already at 640. A default ThingLimitOffer stands for "no
    // offer".
    struct Case {
        std::int32_t worldThings;
        bool raised;
        ThingLimitOffer offer;
    } cases[] = {
        {0, false, {true, 640, "Increase the thing limit from 0 to 640."}},
        {500, false, {true, 640, "Increase the thing limit from 500 to 640."}},
        {599, false, {true, 640, "Increase the thing limit from 599 to 640."}},
        {600, false, {}},
        {640, false, {}},
        {640, true, {true, 16000, "Increase the thing limit from 640 to 16000."}},
        {15999, true, {true, 16000, "Increase the thing limit from 15999 to 16000."}},
        {16000, true, {}},
        {-5, false, {true, 640, "Increase the thing limit from -5 to 640."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferThingLimit(c.worldThings, c.raised), c.offer)
            << c.worldThings << " " << c.raised;
}

TEST(LevelInspection, WalkplayersCaptionAndColour) {
    EXPECT_EQ(WalkplayersCaption(3), "Walkplayers: 3");
    const Rgb darkRed{128, 0, 0}, black{0, 0, 0};
    // Dark red flags 0 walkplayers and more than 32; from 1 to 32 inclusive the colour is black.
    EXPECT_EQ(WalkplayersColour(0), darkRed);
    EXPECT_EQ(WalkplayersColour(1), black);
    EXPECT_EQ(WalkplayersColour(32), black);
    EXPECT_EQ(WalkplayersColour(33), darkRed);
}

TEST(LevelInspection, InspectsARowOfAScannedPackage) {
    // The episode lists two levels, and only the first has a file in the package. The level holds
    // 700 things and two walkplayer things, and its cogstrings key "01A_text_00" must match
    // "01a.jkl" regardless of letter case.
    const std::string package = BuildGob({
        {"episode.jk", "\"E\"\r\n1: LEVEL 01a.jkl\r\n2: LEVEL 02gone.jkl\r\n"},
        {"jkl\\01a.jkl", Lines({"walkplayer x type=player", "World things 700", "1: walkplayer w",
                                "2: walkplayer w"})},
        {"misc\\cogstrings.uni", Lines({"\"01A_text_00\" 0 \"^Start\""})},
    });
    GobReader reader;
    ASSERT_TRUE(reader.OpenMemory(package));
    DetailsState details;
    NullHost host;
    // The scan fills the episode's level table and the cogstrings location that InspectLevel is
    // given below.
    details = ScanEpisodePackage(reader, "p.gob", {}, host);
    ASSERT_EQ(details.EpisodeLevelTable.size(), 2u);

    // With raised set, 700 things lie between 640 and 16000, so the offer goes to 16000.
    LevelInspection found = InspectLevel(package, details.EpisodeLevelTable[0],
                                         details.CogStringsOffset, details.CogStringsLength, true);
    EXPECT_EQ(found.Counts, (LevelCounts{700, 2}));
    EXPECT_EQ(found.Texts, (std::vector<LevelText>{{"Start", true, 5}}));
    EXPECT_EQ(found.Offer.Limit, 16000);
    // Without raised, 700 is at least 600, so nothing is offered.
    found = InspectLevel(package, details.EpisodeLevelTable[0], details.CogStringsOffset,
                         details.CogStringsLength, false);
    EXPECT_FALSE(found.Offer.Enabled);

    // A level whose file is not in the package: nothing counted, the offer from 0.
    const LevelInspection missing =
        InspectLevel(package, details.EpisodeLevelTable[1], details.CogStringsOffset,
                     details.CogStringsLength, false);
    EXPECT_EQ(missing.Counts, LevelCounts{});
    EXPECT_TRUE(missing.Texts.empty());
    EXPECT_EQ(missing.Offer.Tooltip, "Increase the thing limit from 0 to 640.");
}

} // namespace
} // namespace gobshelf
