/*
 * Checks the text helpers by their results alone: case-blind comparison, search and sort order,
 * trimming and number reading, percent pictures, file-name patterns, and turning package bytes
 * into UTF-8 for display. The table-driven tests stream each input into the failure message, so a
 * broken case names itself.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

namespace gobshelf::text {
namespace {

TEST(Text, CaseInsensitiveComparisons) {
    EXPECT_TRUE(IEquals("Episode.JK", "episode.jk"));
    EXPECT_FALSE(IEquals("episode.jk", "episode.jkx"));
    EXPECT_TRUE(IStartsWith("episode.jk2", "EPISODE.JK"));
    // IFind gives the byte offset of the match: "TyPe" starts at index 2, after "a ".
    EXPECT_EQ(IFind("a TyPe 1", "type"), 2u);
    EXPECT_EQ(IFind("abc", "x"), std::string_view::npos);
    EXPECT_LT(ICompare("abc", "ABD"), 0);
    EXPECT_EQ(ICompare("Mods\\A.rar", "mods\\a.RAR"), 0);
    // A string that is a prefix of another sorts first.
    EXPECT_LT(ICompare("ab", "abc"), 0);
    // Bytes above 127 sort after ASCII letters, as unsigned.
    EXPECT_LT(ICompare("z", "\xE9"), 0);
}

TEST(Text, TrimAndDigits) {
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(DigitsValue("MotS 2"), 2);
    // Every digit in the text counts, wherever it stands: the 1 and the 2 join to make 12.
    EXPECT_EQ(DigitsValue("J1K2"), 12);
    EXPECT_EQ(DigitsValue("none"), 0);
    // Too many digits clamp to the largest 32-bit value and do not wrap.
    EXPECT_EQ(DigitsValue("99999999999999"), 2147483647);
}

TEST(Text, IntegerValueReadsTheLeadingNumber) {
    // Only spaces are skipped before the number: a tab gives 0, as does a sign parted from its
    // digits by a space. Values out of range clamp at either end.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"2", 2},
        {"  640 x", 640},
        {"-5", -5},
        {"+7", 7},
        {"\t2", 0},
        {"12abc34", 12},
        {"", 0},
        {"- 3", 0},
        {"2147483648", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [input, value] : cases)
        EXPECT_EQ(IntegerValue(input), value) << input;
}

TEST(Text, PercentPicture) {
    EXPECT_EQ(PercentPicture(0.25), "25%");
    EXPECT_EQ(PercentPicture(1.0), "100%");
    EXPECT_EQ(PercentPicture(0.0), "0%");
    // 99.4 percent rounds down, so only a full 1.0 shows as 100%.
    EXPECT_EQ(PercentPicture(0.994), "99%");
    EXPECT_EQ(PercentPicture(0.125), "13%"); // rounded to the nearest, half up
    EXPECT_EQ(PercentPicture(1.0 / 3), "33%");
}

TEST(Text, Patterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"LEVEL.GOO", "*.go*", true},
        {"level.gob", "*.go*", true},
        {"notes.gob.txt", "*.go*", true},
        {"readme.txt", "*.go*", false},
        {"a.rar", "*.*", true},
        {"x", "?", true},
        {"xy", "?", false},
    };
    // Matching ignores case, and a star can take in dots: "notes.gob.txt" matches "*.go*".
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name;
}

TEST(Text, CaseBlindOrderKeepsOrBreaksTies) {
    // "_x" comes after all the letter names in both orders.
    const std::vector<std::string_view> names = {"b.gob", "A.GOB", "B.GOB", "a.gob", "_x"};
    // Ties stay in input order...
    EXPECT_EQ(CaseBlindOrder(names), (std::vector<std::size_t>{1, 3, 0, 2, 4}));
    // ...or go by their bytes, upper case first.
    EXPECT_EQ(CaseBlindOrder(names, true), (std::vector<std::size_t>{1, 3, 2, 0, 4}));
}

TEST(Text, DisplayText) {
    EXPECT_EQ(ToDisplayUtf8("plain"), "plain");
    EXPECT_EQ(ToDisplayUtf8("caf\xC3\xA9"), "caf\xC3\xA9");             // valid UTF-8 kept
    EXPECT_EQ(ToDisplayUtf8("caf\xE9"), "caf\xC3\xA9");                 // Windows-1252 e-acute
    EXPECT_EQ(ToDisplayUtf8("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D"); // curly quotes
    // A lone lead byte is not valid UTF-8, so it is read as Windows-1252 and re-encoded.
    EXPECT_EQ(ToDisplayUtf8("\xC3"), "\xC3\x83");                       // truncated sequence
}

// Each side of every change in sequence length.
TEST(Text, Utf8Encoding) {
    const std::pair<std::uint32_t, std::string> cases[] = {{0x7F, "\x7F"},
                                                           {0x80, "\xC2\x80"},
                                                           {0x7FF, "\xDF\xBF"},
                                                           {0x800, "\xE0\xA0\x80"},
                                                           {0xFFFF, "\xEF\xBF\xBF"},
                                                           {0x10000, "\xF0\x90\x80\x80"},
                                                           {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const auto& [cp, utf8] : cases) {
        // The leading "x" shows that AppendUtf8 adds to the string and keeps what is already
        // there.
        std::string out = "x";
        AppendUtf8(out, cp);
        EXPECT_EQ(out, "x" + utf8) << std::hex << cp;
    }
}

} // namespace
} // namespace gobshelf::text
