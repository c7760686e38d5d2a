/*
 * Tests the gob and classify commands and gobshelf-cli's handling of arguments. gob prints one
 * line per entry of a container, two numbers and the name, with control bytes escaped. classify
 * prints, per file, the game, a number, a kind, the archive name and a title; a file it cannot use
 * gets dashes and one error line. Here 0 means all went well, 1 that classify left a file
 * unclassified, and 2 a usage error or a gob that cannot be read.
 */
#include "cli/CliRun.h"
#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;
// The commands run in process; the tests of names given relative to the working folder run
// the built program there.
using support::RunCliInProcess;
using support::RunCliProgram;
using support::TempDir;
using support::ToolRun;

const std::string kFixtures = std::string(GOBSHELF_FIXTURES_DIR) + "/gob/";

// Counts line ends, used to check that an error took exactly one line.
std::size_t LineCount(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(Cli, GobListsRealContainers) {
    ToolRun r = RunCliInProcess({"gob", kFixtures + "threefiles.gob"});
    EXPECT_EQ(r.Code, 0);
    // The first column grows by the size in the second: 424 plus 1 is 425.
    EXPECT_EQ(r.Out, "424\t1\tfirst.txt\n425\t1\tsecond.txt\n426\t1\tthird.txt\n");
    EXPECT_EQ(r.Err, "");

    r = RunCliInProcess({"gob", kFixtures + "structured.gob"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "152\t1\tdir\\test.txt\n");

    r = RunCliInProcess({"gob", kFixtures + "empty.gob"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "");
}

TEST(Cli, GobPrintsNamesAsStored) {
    TempDir dir;
    const std::string longName(128, 'L');
    const std::string file =
        dir.WriteFile("x.gob", BuildGob({{"jkl\\caf\xE9.jkl", "abc"}, {longName, ""}}));
    const ToolRun r = RunCliInProcess({"gob", file});
    EXPECT_EQ(r.Code, 0);
    // The 0xE9 byte and the 128-character name are printed whole; 288 plus the first entry's 3
    // bytes gives the second entry's 291.
    EXPECT_EQ(r.Out, "288\t3\tjkl\\caf\xE9.jkl\n291\t0\t" + longName + "\n");
}

TEST(Cli, GobRefusesWhatIsNoContainer) {
    TempDir dir;
    const std::string junk = kFixtures + "test-vfs-container-corrupt__res__junk.gob";
    std::string huge = BuildGob({{"a", "b"}});
    support::SetWord(huge, 12, 0x7FFFFFFF);
    // The corrupt fixture, a file that does not exist, the built container with one word
    // overwritten, and a folder: each exits 2 with nothing on stdout and one error line naming the
    // file.
    for (const std::string& file :
         {junk, dir.Join("absent.gob"), dir.WriteFile("huge.gob", huge), dir.Path()}) {
        SCOPED_TRACE(file);
        const ToolRun r = RunCliInProcess({"gob", file});
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
        EXPECT_NE(r.Err.find(file + ": "), std::string::npos) << r.Err;
    }
}

TEST(Cli, ClassifyReportsEveryFile) {
    TempDir dir;
    dir.WriteFile("jk.GOB", BuildGob({{"episode.jk", EpisodeJk("Mos Eisley & Co's", "1")}}));
    dir.WriteFile("mots.goo", BuildGob({{"EPISODE.JK", EpisodeJk("Mos Eisley & Co's", "1")}}));
    dir.WriteFile("multi.gob", BuildGob({{"episode.jk", EpisodeJk("Arena \xE9t\xE9", "2")}}));
    dir.WriteFile("odd.goo", BuildGob({{"episode.jk", "\"Prototype 9\"\r\nTYPE 1\r\n"}}));
    dir.WriteFile("mymod.gob", BuildGob({{"cog\\a.cog", "x"}}));
    dir.WriteFile("notes.gob.txt", "text");
    const std::string junk = kFixtures + "test-vfs-container-corrupt__res__junk.gob";

    // The built program runs in dir, so the relative names are found there.
    const ToolRun r =
        RunCliProgram({"classify", "jk.GOB", "mots.goo", "multi.gob", "odd.goo", "mymod.gob",
                       "notes.gob.txt", junk, kFixtures + "sample-vfs__episode__test1.gob"},
                      dir.Path());
    EXPECT_EQ(r.Code, 1);
    // JK turns & into "and" and drops the apostrophe, while the .goo file, filed as MotS, turns
    // each into an underscore. In "Arena \xE9t\xE9" the space and each 0xE9 become underscores,
    // giving Arena__t_. Episode 2 is multi, 1 is single, an episode without a number is 0 and
    // none, and a gob without an episode file is a mod at 128.
    EXPECT_EQ(r.Out,
              "jk.GOB\tJK\t1\tsingle\t1.Mos_Eisley_and_Cos.rar\tMos Eisley & Co's\n"
              "mots.goo\tMotS\t1\tsingle\t1.Mos_Eisley___Co_s.rar\tMos Eisley & Co's\n"
              "multi.gob\tJK\t2\tmulti\t2.Arena__t_.rar\tArena \xE9t\xE9\n"
              "odd.goo\tMotS\t0\tnone\t0.Prototype_9.rar\tPrototype 9\n"
              "mymod.gob\tJK\t128\tmod\tMods\\mymod.gob.rar\tmymod.gob\n"
              "notes.gob.txt\t-\t-\t-\t-\t-\n" +
                  junk + "\t-\t-\t-\t-\t-\n" + kFixtures +
                  "sample-vfs__episode__test1.gob\tJK\t1\tsingle\t1.Test_Episode_1.rar\tTest "
                  "Episode 1\n");
    // Two files cannot be classified, so the run exits 1 with one error line for each.
    EXPECT_EQ(LineCount(r.Err), 2u) << r.Err;
    EXPECT_NE(r.Err.find("notes.gob.txt: "), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(junk + ": "), std::string::npos) << r.Err;
}

TEST(Cli, ClassifyExitsZeroWhenAllAreClassified) {
    // Every readable real container; a mod's archive is named from the file's bare name,
    // never from the folder it was given in.
    std::vector<std::string> args = {"classify"};
    std::string expected;
    for (const char* file :
         {"sample-vfs__episode__test1.gob", "sample-vfs__episode__test2.gob", "empty.gob",
          "onefile.gob", "structured.gob", "threefiles.gob", "sample-vfs__mod1__mod.gob",
          "sample-vfs__mod2__mod.gob", "sample-vfs__resource__empty.gob",
          "sample-vfs__resource__res.gob", "sample-vfs__resource__structured.gob"}) {
        const std::string name(file);
        args.push_back(kFixtures + name);
        if (name.starts_with("sample-vfs__episode__test")) {
            // For a name ending in "test1.gob", size minus 5 is the index of the digit before
            // ".gob", so n is "1".
            const std::string n = name.substr(name.size() - 5, 1);
            expected += kFixtures + name + "\tJK\t1\tsingle\t1.Test_Episode_" + n +
                        ".rar\tTest Episode " + n + "\n";
        } else {
            expected += kFixtures + name + "\tJK\t128\tmod\tMods\\" + name + ".rar\t" + name + "\n";
        }
    }
    const ToolRun r = RunCliInProcess(args);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, expected);
    EXPECT_EQ(r.Err, "");
}

TEST(Cli, HelpAndWrongArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* outStart; // nullptr: stdout stays empty and stderr has one line
    } cases[] = {
        {{"--help"}, 0, "Usage: gobshelf-cli COMMAND"},
        {{"help"}, 0, "Usage: gobshelf-cli COMMAND"},
        {{"gob", "--help"}, 0, "Usage: gobshelf-cli gob FILE"},
        {{"classify", "x.gob", "-h"}, 0, "Usage: gobshelf-cli classify FILE..."},
        {{"help", "classify"}, 0, "Usage: gobshelf-cli classify FILE..."},
        {{}, 2, nullptr},
        {{"list-all"}, 2, nullptr},
        {{"gob"}, 2, nullptr},
        {{"gob", "a.gob", "b.gob"}, 2, nullptr},
        {{"classify"}, 2, nullptr},
        {{"classify", "--verbose", "a.gob"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun r = RunCliInProcess(c.args);
        EXPECT_EQ(r.Code, c.exitCode);
        if (c.outStart) {
            // rfind(outStart, 0) is 0 only when Out begins with outStart.
            EXPECT_EQ(r.Out.rfind(c.outStart, 0), 0u) << r.Out;
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(LineCount(r.Err), 1u) << r.Err;
        }
    }
    // The program's help lists every command.
    const std::string help = RunCliInProcess({"--help"}).Out;
    // Each command starts a line, indented by two spaces.
    EXPECT_NE(help.find("\n  gob "), std::string::npos);
    EXPECT_NE(help.find("\n  classify "), std::string::npos);
}

// Reads output written with \xHH forms back into bytes: every \xHH is one byte, every other
// character itself.
std::string Unescape(std::string_view shown) {
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The i + 3 bound makes sure both hex digits exist before they are read, so a trailing
        // "\x1" is copied as it stands.
        if (shown.substr(i, 2) == "\\x" && i + 3 < shown.size() &&
            std::isxdigit(static_cast<unsigned char>(shown[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(shown[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(shown.substr(i + 2, 2)), nullptr, 16));
            // With the loop's ++i this steps past all four characters; "\x1b" gives the one byte
            // 0x1b.
            i += 3;
        } else {
            out += shown[i];
        }
    }
    return out;
}

TEST(Cli, ControlCharactersInNamesAreShownEscapedOneLinePerEntry) {
    // Bytes below 0x20, 0x7f and the 0x9b after 0xc2 are shown as \x and two lower-case hex
    // digits, while 0xE9 and UTF-8 bytes stay. A backslash before x and two hex digits becomes
    // \x5c, so Unescape gives the name back. "\x1", "\xg0" and a final backslash are no escapes
    // and stay as they are.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain.jkl", "plain.jkl"},
        {"Mods\\x.rar", "Mods\\x.rar"},
        {"jkl\\caf\xE9.jkl", "jkl\\caf\xE9.jkl"}, // Windows-1252 bytes stay
        {"caf\xC3\xA9.jkl", "caf\xC3\xA9.jkl"},   // and so does UTF-8
        {"red\x1b[31mtext", "red\\x1b[31mtext"},
        {"bell\x07", "bell\\x07"},
        {"two\r\nlines", "two\\x0d\\x0alines"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xC2\x9B"
         "2J",
         "c1 \\xc2\\x9b2J"},
        {"looks\\x1b", "looks\\x5cx1b"}, // a backslash that would read as an escape
        {"looks\\x1Bxx", "looks\\x5cx1Bxx"},
        {"\\x1", "\\x1"},
        {"\\xg0", "\\xg0"},
        {"\\\x1b", "\\\\x1b"},
        {"end\\", "end\\"},
    };
    std::vector<support::GobFileEntry> entries;
    for (const auto& c : cases)
        entries.push_back({c.name, ""});
    TempDir dir;
    const ToolRun r = RunCliInProcess({"gob", dir.WriteFile("x.gob", BuildGob(entries))});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // One output line per entry shows that no CR or LF in a name broke a line.
    ASSERT_EQ(LineCount(r.Out), std::size(cases)) << r.Out;
    std::size_t start = 0;
    for (const auto& c : cases) {
        const std::size_t end = r.Out.find('\n', start);
        const std::string line = r.Out.substr(start, end - start);
        start = end + 1;
        // shown is what follows the second tab, past the two number columns.
        const std::string shown = line.substr(line.find('\t', line.find('\t') + 1) + 1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Unescape(shown), c.name) << shown;
    }
}

TEST(Cli, DoubleDashEndsOptions) {
    TempDir dir;
    dir.WriteFile("-odd.gob", BuildGob({{"episode.jk", EpisodeJk("Dash", "10")}}));
    // Without "--", -odd.gob would be read as an option; episode number 10 is classed as multi.
    const ToolRun r = RunCliProgram({"classify", "--", "-odd.gob"}, dir.Path());
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "-odd.gob\tJK\t10\tmulti\t10.Dash.rar\tDash\n");
}

} // namespace
} // namespace gobshelf
