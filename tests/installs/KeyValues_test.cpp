/*
 * Checks ParseKeyValues on Steam's library list in its current and older forms, on an app
 * manifest, on each lexical form it accepts, and on damaged text. A KeyValueDocument holds a Root
 * node. Its Children are nodes that carry a Key and either a Value or, when IsBlock, their own
 * Children, and Find searches only a node's direct children. Ok() and Problem report a failure,
 * and a failed parse still keeps the pairs read before the fault.
 */
#include "installs/KeyValues.h"

#include <gtest/gtest.h>

#include <string>

namespace gobshelf {
namespace {

// Steam's library list as it is written today: one numbered block per library folder.
constexpr std::string_view kLibraryFolders = R"("libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"label"		""
		"contentid"		"4790391866582913521"
		"totalsize"		"0"
		"update_clean_bytes_tally"		"2617301954"
		"time_last_update_verified"		"1700000000"
		"apps"
		{
			"228980"		"1162189917"
		}
	}
	"1"
	{
		"path"		"D:\\SteamLibrary"
		"label"		"Games"
		"contentid"		"2276539145339140734"
		"totalsize"		"1000186310656"
		"apps"
		{
			"32380"		"1057163040"
			"32390"		"403259283"
		}
	}
}
)";

TEST(KeyValues, ReadsTheCurrentLibraryList) {
    const KeyValueDocument doc = ParseKeyValues(kLibraryFolders);
    ASSERT_TRUE(doc.Ok()) << doc.Problem;
    ASSERT_EQ(doc.Root.Children.size(), 1u);
    // Find ignores case: the file writes "libraryfolders", and the lookup asks for
    // "LibraryFolders".
    const KeyValueNode* folders = doc.Root.Find("LibraryFolders");
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->IsBlock);
    ASSERT_EQ(folders->Children.size(), 2u);
    // Children keep file order, so numbered folder blocks can be checked by index.
    EXPECT_EQ(folders->Children[0].Key, "0");
    EXPECT_EQ(folders->Children[1].Key, "1");

    const KeyValueNode& first = folders->Children[0];
    ASSERT_NE(first.Find("path"), nullptr);
    EXPECT_EQ(first.Find("path")->Value, "C:\\Program Files (x86)\\Steam");
    EXPECT_EQ(first.Find("label")->Value, "");
    // An empty quoted value is still a value, not a block.
    EXPECT_FALSE(first.Find("label")->IsBlock);

    const KeyValueNode& second = folders->Children[1];
    EXPECT_EQ(second.Find("path")->Value, "D:\\SteamLibrary");
    EXPECT_EQ(second.Find("totalsize")->Value, "1000186310656");
    const KeyValueNode* apps = second.Find("apps");
    ASSERT_NE(apps, nullptr);
    ASSERT_EQ(apps->Children.size(), 2u);
    EXPECT_EQ(apps->Children[0].Key, "32380");
    EXPECT_EQ(apps->Children[0].Value, "1057163040");
    EXPECT_EQ(apps->Children[1].Key, "32390");
    EXPECT_EQ(second.Find("missing"), nullptr);
}

TEST(KeyValues, ReadsTheOldLibraryList) {
    const KeyValueDocument doc = ParseKeyValues(R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1589478382"
	"ContentStatsID"		"-4791487963549823781"
	"1"		"D:\\SteamLibrary"
	"2"		"E:\\Games\\Steam"
}
)");
    ASSERT_TRUE(doc.Ok()) << doc.Problem;
    const KeyValueNode* folders = doc.Root.Find("libraryfolders");
    ASSERT_NE(folders, nullptr);
    // All four pairs are siblings, so the numbered paths sit next to the stats entries, and a
    // reader must pick out the numbered keys itself.
    ASSERT_EQ(folders->Children.size(), 4u);
    EXPECT_EQ(folders->Find("1")->Value, "D:\\SteamLibrary");
    EXPECT_EQ(folders->Find("2")->Value, "E:\\Games\\Steam");
    EXPECT_EQ(folders->Find("contentstatsid")->Value, "-4791487963549823781");
}

TEST(KeyValues, ReadsAnAppManifest) {
    const KeyValueDocument doc = ParseKeyValues(R"("AppState"
{
	"appid"		"32380"
	"Universe"		"1"
	"name"		"Star Wars Jedi Knight: Dark Forces II"
	"StateFlags"		"4"
	"installdir"		"Star Wars Jedi Knight"
	"SizeOnDisk"		"1057163040"
	"InstalledDepots"
	{
		"32381"
		{
			"manifest"		"5536473446446432581"
			"size"		"1057163040"
		}
	}
	"UserConfig"
	{
		"language"		"english"
	}
}
)");
    ASSERT_TRUE(doc.Ok()) << doc.Problem;
    const KeyValueNode* state = doc.Root.Find("appstate");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Find("APPID")->Value, "32380");
    EXPECT_EQ(state->Find("name")->Value, "Star Wars Jedi Knight: Dark Forces II");
    EXPECT_EQ(state->Find("installdir")->Value, "Star Wars Jedi Knight");
    const KeyValueNode* depots = state->Find("InstalledDepots");
    ASSERT_NE(depots, nullptr);
    ASSERT_EQ(depots->Children.size(), 1u);
    // Depot 32381 is itself a block, and its size is read through Find on that child.
    EXPECT_EQ(depots->Children[0].Find("size")->Value, "1057163040");
    EXPECT_EQ(state->Find("UserConfig")->Find("language")->Value, "english");
}

TEST(KeyValues, LexicalForms) {
    struct Case {
        std::string_view text;
        std::string_view key, value;
    };
    const Case cases[] = {
        {R"("a\tb" "x\"y\\z\n")", "a\tb", "x\"y\\z\n"},
        // A backslash before anything else stays, as in a path written with single ones.
        {R"("path" "C:\Games\JK")", "path", "C:\\Games\\JK"},
        {"bare word", "bare", "word"},
        {"bare\"quoted\"", "bare", "quoted"},
        {"// a comment\n\"k\" // another\n\"v\"", "k", "v"},
        {"\"url\" \"http://x//y\"", "url", "http://x//y"},
        {"\"k\" \"v\" [$WIN32]", "k", "v"},
        {"\"k\" [!$X360] \"v\"", "k", "v"},
        {"\xEF\xBB\xBF\"k\"\r\n\"v\"\r\n", "k", "v"},
        {"\"two\nlines\" \"\"", "two\nlines", ""},
        {"\"ends in\\\\\" v", "ends in\\", "v"},
    };
    for (const Case& c : cases) {
        const KeyValueDocument doc = ParseKeyValues(c.text);
        ASSERT_TRUE(doc.Ok()) << c.text << ": " << doc.Problem;
        ASSERT_EQ(doc.Root.Children.size(), 1u) << c.text;
        EXPECT_EQ(doc.Root.Children[0].Key, c.key) << c.text;
        EXPECT_EQ(doc.Root.Children[0].Value, c.value) << c.text;
    }
    // Unquoted keys and braces need no spaces between them: a{b{c d}} gives three nested levels,
    // and "e f" is a second root pair.
    const KeyValueDocument blocks = ParseKeyValues("a{b{c d}}e f");
    ASSERT_TRUE(blocks.Ok()) << blocks.Problem;
    ASSERT_EQ(blocks.Root.Children.size(), 2u);
    EXPECT_EQ(blocks.Root.Find("a")->Find("b")->Find("c")->Value, "d");
    EXPECT_EQ(blocks.Root.Find("e")->Value, "f");
    // Empty text, and text holding only a comment, both parse with no children.
    EXPECT_TRUE(ParseKeyValues("").Ok());
    EXPECT_TRUE(ParseKeyValues(" \n// only a comment").Ok());
}

// Builds depth blocks each keyed "k", one opening per line, so the deepest opening brace is on
// line depth.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "\"k\" {\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text;
}

TEST(KeyValues, DamagedTextSaysWhereAndKeepsWhatWasRead) {
    struct Case {
        std::string text;
        std::string_view problem;
    };
    const Case cases[] = {
        {"\"a\" \"1\"\n\"b\"\n{\n\"c\" \"2\"\n", "line 3: a block is not closed"},
        {"\"a\" \"1\"\n\"b\" \"unclosed\n\n", "line 2: a quoted text is not closed"},
        {"\"a\" \"1\"\n}\n\"b\" \"2\"", "line 2: a closing brace has no block to close"},
        {"\"a\" \"1\"\n\"b\"", "line 2: a key has no value"},
        {"\"a\" \"1\"\n\"b\" { \"c\" }", "line 2: a key has no value"},
        {"\"a\" \"1\"\n{ \"c\" \"2\" }", "line 2: a block has no key"},
        {"\"a\" \"1\"\n\"b\" \"2\" [$WIN32", "line 2: a condition in brackets is not closed"},
        {"\"a\" \"1\"\n\"b\" \"\\", "line 2: a quoted text is not closed"},
        {"\"a\" \"1\"\n" + Nested(65), "line 66: blocks are nested more than 64 deep"},
    };
    for (const Case& c : cases) {
        const KeyValueDocument doc = ParseKeyValues(c.text);
        EXPECT_FALSE(doc.Ok()) << c.text;
        EXPECT_EQ(doc.Problem, c.problem) << c.text;
        ASSERT_FALSE(doc.Root.Children.empty()) << c.text;
        EXPECT_EQ(doc.Root.Children[0].Value, "1") << c.text;
    }

    EXPECT_TRUE(ParseKeyValues(Nested(64)).Ok());
    // A block left open keeps the pairs read inside it.
    const KeyValueDocument open = ParseKeyValues("\"s\" { \"appid\" \"32380\" \"dir\" ");
    // The dangling key "dir" is the fault, yet "s" and its appid pair are still in Root.
    EXPECT_EQ(open.Problem, "line 1: a key has no value");
    ASSERT_NE(open.Root.Find("s"), nullptr);
    EXPECT_EQ(open.Root.Find("s")->Find("appid")->Value, "32380");
}

} // namespace
} // namespace gobshelf
