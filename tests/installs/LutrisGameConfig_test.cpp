/*
 * Checks ReadLutrisGameConfig, which reads a Lutris game file's YAML text into plain strings. Exe,
 * Prefix, WorkingDir and Args come from the game block, and Name, Runner and Slug from the top
 * level. The tests cover CRLF line ends with leading bytes, the scalar forms it accepts, scalars
 * folded over deeper lines, and keys counted only in their own block. Anything that cannot be read
 * as one scalar is left empty.
 */
#include "installs/LutrisGameConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace gobshelf {
namespace {

constexpr std::string_view kJediKnight = R"(game:
  args: -windowgui
  exe: /home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark Forces 2/JK.EXE
  prefix: /home/p/Games/jedi-knight
  working_dir: "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark Forces 2"
game_slug: star-wars-jedi-knight-dark-forces-ii
name: 'Star Wars: Jedi Knight - Dark Forces II'
runner: wine
system: {}
wine:
  version: lutris-GE-Proton8-26-x86_64
)";

// Shared so that the LF and CRLF copies of the file must give the same fields; the quoted name
// keeps its colon.
void ExpectJediKnight(const LutrisGameConfig& config) {
    EXPECT_EQ(config.Name, "Star Wars: Jedi Knight - Dark Forces II");
    EXPECT_EQ(config.Runner, "wine");
    EXPECT_EQ(config.Slug, "star-wars-jedi-knight-dark-forces-ii");
    EXPECT_EQ(config.Exe, "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - "
                          "Dark Forces 2/JK.EXE");
    EXPECT_EQ(config.Prefix, "/home/p/Games/jedi-knight");
    EXPECT_EQ(config.WorkingDir,
              "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark Forces 2");
    EXPECT_EQ(config.Args, "-windowgui");
}

TEST(LutrisGameConfig, ReadsAGameFile) {
    ExpectJediKnight(ReadLutrisGameConfig(kJediKnight));

    // Each newline becomes CRLF, then the three-byte prefix is added, so the reader must tolerate
    // both at once.
    std::string crlf;
    for (char c : kJediKnight)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ExpectJediKnight(ReadLutrisGameConfig("\xEF\xBB\xBF" + crlf));
}

TEST(LutrisGameConfig, ScalarForms) {
    // Each value becomes the exe of a game block, followed by "prefix: /p", which must still read
    // "/p" after a bad exe. # starts a comment only after a blank, '' inside single quotes is one
    // quote, and null, ~ and empty all read as empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/a b/JK.EXE # where it is", "/a b/JK.EXE"},
        {"/a/#1/JK.EXE", "/a/#1/JK.EXE"},
        {"C:\\Games\\JK.EXE", "C:\\Games\\JK.EXE"},
        {"'it''s # here'  # a comment", "it's # here"},
        {"''", ""},
        {R"("a \"b\" \\c\td \x41\u00e9\U0001F600 #x")",
         "a \"b\" \\c\td A\xC3\xA9\xF0\x9F\x98\x80 #x"},
        {R"("\uD800")", "\xEF\xBF\xBD"},
        {"null", ""},
        {"~", ""},
        {"", ""},
        {"# only a comment", ""},
        // What cannot be read as one scalar stays empty.
        {"'not closed", ""},
        {"\"not closed\\\"", ""},
        {"\"a\" b", ""},
        {R"("\q")", ""},
        {"[a, b]", ""},
        {"{a: b}", ""},
        {"*anchor", ""},
        {"|", ""},
    };
    for (const auto& [value, expected] : cases) {
        const std::string text = "game:\n  exe: " + std::string(value) + "\n  prefix: /p\n";
        const LutrisGameConfig config = ReadLutrisGameConfig(text);
        EXPECT_EQ(config.Exe, expected) << value;
        EXPECT_EQ(config.Prefix, "/p") << value;
    }
}

TEST(LutrisGameConfig, LongScalarsGoOnOverDeeperLines) {
    const LutrisGameConfig config = ReadLutrisGameConfig(R"(game:
  exe: /home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark
    Forces 2/JK.EXE
  working_dir: "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight\
    \ - Dark Forces 2"
  args: 'one
    two

    three'
  prefix:
    /home/p/Games/jedi-knight
name: "Jedi
  Knight"
)");
    // Plain and double-quoted scalars join continuation lines with one space, and a blank line in
    // single quotes becomes a newline, giving "one two\nthree". A backslash at the end of a line
    // in double quotes joins with no space.
    EXPECT_EQ(config.Exe,
              "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark Forces "
              "2/JK.EXE");
    EXPECT_EQ(config.WorkingDir,
              "/home/p/Games/jedi-knight/drive_c/GOG Games/Star Wars Jedi Knight - Dark Forces 2");
    EXPECT_EQ(config.Args, "one two\nthree");
    EXPECT_EQ(config.Prefix, "/home/p/Games/jedi-knight");
    EXPECT_EQ(config.Name, "Jedi Knight");

    // Blanks at a line's end go, unless escaped.
    EXPECT_EQ(ReadLutrisGameConfig("game:\n  args: 'a  \n    b'\n").Args, "a b");
    // The escaped blank survives the fold, and the fold adds another space.
    EXPECT_EQ(ReadLutrisGameConfig("game:\n  args: \"a\\ \n    b\"\n").Args, "a  b");
    EXPECT_EQ(ReadLutrisGameConfig("game:\n  args: a  \n    b\n").Args, "a b");
}

TEST(LutrisGameConfig, TakesKeysOnlyFromTheirBlocks) {
    const LutrisGameConfig config = ReadLutrisGameConfig(R"(exe: /top/level.exe
system:
  name: not the game's
game:
    env:
      exe: /nested.exe
      args:
      - listed
    exe: /right.exe
	name: tab-indented
    args:
      - listed
    prefix: first
    prefix: second
name: Jedi Knight
runner: wine
wine:
  exe: /wine.exe
  game_slug: no
)");
    // Exe is taken only from game's own level, not from the top level, env or wine. The repeated
    // prefix keeps the last one. Args written as a list read empty, and game_slug inside wine is
    // not taken as Slug.
    EXPECT_EQ(config.Exe, "/right.exe");
    EXPECT_EQ(config.Args, "");
    EXPECT_EQ(config.Prefix, "second");
    EXPECT_EQ(config.Name, "Jedi Knight");
    EXPECT_EQ(config.Runner, "wine");
    EXPECT_EQ(config.Slug, "");
    EXPECT_EQ(config.WorkingDir, "");

    // A game block written inline is not read; a later one is.
    EXPECT_EQ(ReadLutrisGameConfig("game: {exe: /a}\nexe: /b\n").Exe, "");
    EXPECT_EQ(ReadLutrisGameConfig("game: {}\ngame:\n  exe: /c\n").Exe, "/c");
    EXPECT_EQ(ReadLutrisGameConfig("").Exe, "");
}

} // namespace
} // namespace gobshelf
