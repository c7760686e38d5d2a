/*
 * Checks ParseJson and the JsonValue tree it returns: a parse that succeeds is walked through
 * Member, StringMember, Items, Type and the Bool, Number and Text fields. A parse that fails gives
 * an empty result and writes a message into the problem string, starting with the line where
 * parsing stopped. The cases cover a list of installed games, repeated member names, string
 * escapes decoded to UTF-8, numbers that keep their source text, and each message for damaged
 * input.
 */
#include "installs/JsonValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace gobshelf {
namespace {

TEST(JsonValues, ReadsAnInstalledList) {
    std::string problem;
    // ParseJson skips these three bytes at the very start of the text; the damaged-text test shows
    // that a second copy is not skipped.
    const auto value = ParseJson("\xEF\xBB\xBF"
                                 R"({
  "installed": [
    {
      "platform": "windows",
      "executable": "",
      "install_path": "C:\\Games\\Heroic\\Star Wars Jedi Knight",
      "install_size": "1.02 GiB",
      "is_dlc": false,
      "version": null,
      "appName": "1422286819",
      "size": 1095216660
    },
    {"appName": "other", "install_path": "/home/p/Games/Heroic/Other", "is_dlc": true}
  ]
}
)",
                                 &problem);
    ASSERT_TRUE(value) << problem;
    const JsonValue* installed = value->Member("installed");
    ASSERT_NE(installed, nullptr);
    ASSERT_EQ(installed->Type, JsonValue::Kind::Array);
    ASSERT_EQ(installed->Items.size(), 2u);

    const JsonValue& game = installed->Items[0];
    EXPECT_EQ(game.StringMember("install_path"), "C:\\Games\\Heroic\\Star Wars Jedi Knight");
    // An empty string member reads as "", not nullopt, so a present but empty value stays distinct
    // from an absent or non-string one.
    EXPECT_EQ(game.StringMember("executable"), "");
    EXPECT_EQ(game.StringMember("appName"), "1422286819");
    EXPECT_EQ(game.StringMember("is_dlc"), std::nullopt); // not a string
    EXPECT_EQ(game.StringMember("missing"), std::nullopt);
    EXPECT_EQ(game.Member("version")->Type, JsonValue::Kind::Null);
    ASSERT_EQ(game.Member("is_dlc")->Type, JsonValue::Kind::Bool);
    EXPECT_FALSE(game.Member("is_dlc")->Bool);
    EXPECT_TRUE(installed->Items[1].Member("is_dlc")->Bool);
    // Number holds the converted double, and Text keeps the digits as they were written.
    EXPECT_EQ(game.Member("size")->Number, 1095216660.0);
    EXPECT_EQ(game.Member("size")->Text, "1095216660");
    EXPECT_EQ(game.Members.front().first, "platform"); // file order
    EXPECT_EQ(installed->Member("appName"), nullptr);  // an array has no members
}

TEST(JsonValues, MemberTakesTheFirstOfAName) {
    const auto value = ParseJson(R"({"a": "1", "A": "2", "a": "3"})");
    ASSERT_TRUE(value);
    // All three members are kept, but lookup is case-sensitive and stops at the first match, so
    // "a" gives "1", not "3".
    EXPECT_EQ(value->Members.size(), 3u);
    EXPECT_EQ(value->StringMember("a"), "1");
    EXPECT_EQ(value->StringMember("A"), "2");
}

TEST(JsonValues, StringEscapesBecomeUtf8) {
    // Each pair is JSON source and the bytes Text must hold. A high surrogate pairs only with a
    // low one that follows it at once, and any unpaired half yields the same three bytes while the
    // string carries on.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("caf\u00e9 \u20AC")", "caf\xC3\xA9 \xE2\x82\xAC"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("a\uD800x")", "a\xEF\xBF\xBDx"},    // a high surrogate alone
        {R"("\uDE00")", "\xEF\xBF\xBD"},        // a low surrogate alone
        {R"("\uD800\u004B")", "\xEF\xBF\xBDK"}, // followed by no low one
        {R"("\uD800\uD83D\uDE00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"("\uD800")", "\xEF\xBF\xBD"}, // at the very end
        {R"("\u0000")", std::string_view("\0", 1)},
        {"\"\xC3\xA9t\xC3\xA9\"", "\xC3\xA9t\xC3\xA9"}, // UTF-8 written as it is
        {R"("")", ""},
    };
    for (const auto& [text, expected] : cases) {
        std::string problem;
        const auto value = ParseJson(text, &problem);
        ASSERT_TRUE(value) << text << ": " << problem;
        EXPECT_EQ(value->Type, JsonValue::Kind::String) << text;
        EXPECT_EQ(value->Text, expected) << text;
    }
}

TEST(JsonValues, NumbersKeepTheirText) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Exponents out of range give a value, not an error: 0.5e309 is 5e308, past the largest double
    // (about 1.8e308), so it becomes infinity. 1e-400 underflows to 0, and 0.0000e999 stays 0.
    // Text must equal the input in every case.
    const std::pair<std::string_view, double> cases[] = {
        {"0", 0},
        {"-12", -12},
        {"3.5e2", 350},
        {"1E-2", 0.01},
        {"-0.5", -0.5},
        {"2e+3", 2000},
        {"1e400", infinity},
        {"-1e400", -infinity},
        {"1e-400", 0},
        {"0.0000e999", 0},
        {"0.5e309", infinity},
        {"12345678901234567890", 12345678901234567890.0},
    };
    for (const auto& [text, number] : cases) {
        const auto value = ParseJson(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->Type, JsonValue::Kind::Number) << text;
        EXPECT_EQ(value->Number, number) << text;
        EXPECT_EQ(value->Text, text);
    }
    // An underflowing negative keeps its sign and becomes negative zero, which EXPECT_EQ against 0
    // alone could not tell apart.
    EXPECT_TRUE(std::signbit(ParseJson("-1e-400")->Number));
}

// Builds depth opening brackets and then as many closing ones, e.g. Nested(2) is "[[]]".
std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonValues, DamagedTextSaysWhyAndWhere) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"", "line 1: the text ends where a value should be"},
        {"  \n ", "line 2: the text ends where a value should be"},
        {"{\n\"a\": 1,\n}", "line 3: a member name in quotes was expected"},
        {"[1,\n]", "line 2: a value was expected"},
        {"{\"a\" 1}", "line 1: a colon was expected after a member name"},
        {"{\"a\": 1", "line 1: a comma or a closing brace was expected"},
        {"[1 2]", "line 1: a comma or a closing bracket was expected"},
        {"{'a': 1}", "line 1: a member name in quotes was expected"},
        {"[1]\n[2]", "line 2: more text follows the value"},
        {"01", "line 1: more text follows the value"},
        {"1.", "line 1: a number has no digits after its decimal point"},
        {"-", "line 1: a number has no digits"},
        {"1e", "line 1: a number's exponent has no digits"},
        {"+1", "line 1: a value was expected"},
        {"NaN", "line 1: a value was expected"},
        {"tru", "line 1: a value was expected"},
        {"\n\"a\nb\"", "line 2: a string holds a control character that is not escaped"},
        {"\"abc", "line 1: a string is not closed"},
        {"\"ab\\", "line 1: a string is not closed"},
        {"\"\\x41\"", "line 1: a string holds an unknown escape"},
        {"\"\\u12\"", "line 1: a \\u escape needs four hex digits"},
        {"\"\\uD800\\u12\"", "line 1: a \\u escape needs four hex digits"},
        {"\"\xC3\x28\"", "line 1: a string is not valid UTF-8"},
        {"\"\xED\xA0\x80\"", "line 1: a string is not valid UTF-8"}, // an encoded surrogate
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "line 1: a value was expected"},
        {Nested(65), "line 1: arrays and objects are nested more than 64 deep"},
    };
    for (const auto& [text, expected] : cases) {
        std::string problem;
        EXPECT_FALSE(ParseJson(text, &problem)) << text;
        EXPECT_EQ(problem, expected) << text;
    }
    // 64 levels parse and 65 fail, so the limit allows exactly 64.
    EXPECT_TRUE(ParseJson(Nested(64)));
    // Spaces, carriage return and tab around the value are accepted.
    EXPECT_TRUE(ParseJson(" {\"a\": [true, null, {}]}\r\n\t"));
}

} // namespace
} // namespace gobshelf
