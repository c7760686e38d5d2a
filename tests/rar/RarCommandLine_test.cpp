// The archiver's command line: what it accepts, its exit codes and its one-line errors.
#include "RarHarness.h"
#include "rar/AddCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace gobshelf::support {
namespace {

// Every failure is one line on stderr, starting with the program's name.
void ExpectOneErrorLine(const ToolRun& run) {
    EXPECT_EQ(run.Err.rfind("rar: ", 0), 0u) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
}

TEST(RarCommandLine, RefusesWhatItDoesNotUnderstand) {
    TempDir dir;
    const std::string archive = dir.WriteFile("x.rar", "");
    const std::string file = dir.WriteFile("f.gob", "data");
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"-x", "a", archive, file}, 7},     // unknown switch
        {{"-m9", "a", archive, file}, 7},    // no such method
        {{"x", archive}, 7},                 // unknown command
        {{"-o+", "e"}, 7},                   // no archive
        {{"-o+"}, 7},                        // no command
        {{"e", archive, file}, 7},           // extraction takes no file names
        {{"l", dir.Join("missing.rar")}, 6}, // archive cannot be opened
        {{"e", dir.Join("missing.rar")}, 6},
        {{"t", dir.Path()}, 6},           // a folder is not an archive
        {{"l", file}, 2},                 // not a RAR archive
        {{"a", dir.Join("new.rar")}, 10}, // nothing to add
        {{"a", dir.Join("new.rar"), dir.Join("missing.gob")}, 10},
        {{"a", dir.Join("new.rar"), dir.Path()}, 10}, // folders are not added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const ToolRun run = RunRarIn(dir.Path(), c.args);
        EXPECT_EQ(run.Code, c.code);
        ExpectOneErrorLine(run);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Join("new.rar")));
}

TEST(RarCommandLine, HelpSaysFilesAreStoredWithoutCompression) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{}}) {
        const ToolRun run = RunRar(args);
        EXPECT_EQ(run.Code, 0);
        EXPECT_NE(run.Out.find("without compression"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("-ep1"), std::string::npos);
    }
}

TEST(RarCommandLine, TakesSwitchesAnywhereBeforeDoubleDash) {
    TempDir dir;
    dir.WriteFile("sub/-dash.gob", "1234");
    const ToolRun add =
        RunRarIn(dir.Path(), {"a", "-ep1", "x.rar", "-O+", "--", "sub/-dash.gob", "-m5"});
    ASSERT_EQ(add.Code, 10) << "-m5 after -- is a file name, and it does not exist: " << add.Err;

    ASSERT_EQ(
        RunRarIn(dir.Path(), {"A", "-ep1", "x.rar", "-o+", "-m5", "--", "sub/-dash.gob"}).Code, 0);
    EXPECT_EQ(RunRarIn(dir.Path(), {"l", "x.rar"}).Out, "4\t-dash.gob\n");
    // Without -ep1 the path as given is kept.
    ASSERT_EQ(RunRarIn(dir.Path(), {"a", "y.rar", "./sub/-dash.gob"}).Code, 0);
    EXPECT_EQ(RunRarIn(dir.Path(), {"lb", "y.rar"}).Out, "sub/-dash.gob\n");
}

TEST(RarCommandLine, StoredNames) {
    struct Case {
        const char* path;
        bool bare;
        const char* name;
    } cases[] = {
        {"/levels/JK/x.gob", true, "x.gob"},
        {"/levels/JK/x.gob", false, "levels/JK/x.gob"},
        {"../a/./b/../c.gob", false, "a/b/c.gob"},
        {"x.gob/", true, "x.gob"},
        {"..", true, ""},
        {"caf\xE9.gob", true, "caf\xC3\xA9.gob"}, // Windows-1252 becomes UTF-8
        {"caf\xC3\xA9.gob", true, "caf\xC3\xA9.gob"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rar::StoredName(c.path, c.bare), c.name) << c.path;
}

} // namespace
} // namespace gobshelf::support
