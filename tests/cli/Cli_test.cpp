#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gobshelf {
namespace {

using testing::BuildGob;
using testing::EpisodeJk;
using testing::ReadFileBytes;
using testing::TempDir;

const std::string kFixtures = std::string(GOBSHELF_FIXTURES_DIR) + "/gob/";

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built gobshelf-cli with args, no shell in between, in folder cwd.
RunResult RunCli(const std::vector<std::string>& args, const std::string& cwd = ".") {
    TempDir capture;
    const std::string outPath = capture.Join("out"), errPath = capture.Join("err");
    std::vector<std::string> argv = {GOBSHELF_CLI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    RunResult r;
    // posix_spawn has no working-folder action on this libc; change around the call instead.
    char* previous = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(cwd.c_str()), 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << GOBSHELF_CLI_EXE;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFileBytes(outPath);
    r.err = ReadFileBytes(errPath);
    return r;
}

std::size_t LineCount(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(Cli, GobListsRealContainers) {
    RunResult r = RunCli({"gob", kFixtures + "threefiles.gob"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "424\t1\tfirst.txt\n425\t1\tsecond.txt\n426\t1\tthird.txt\n");
    EXPECT_EQ(r.err, "");

    r = RunCli({"gob", kFixtures + "structured.gob"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "152\t1\tdir\\test.txt\n");

    r = RunCli({"gob", kFixtures + "empty.gob"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST(Cli, GobPrintsNamesAsStored) {
    TempDir dir;
    const std::string longName(128, 'L');
    const std::string file =
        dir.WriteFile("x.gob", BuildGob({{"jkl\\caf\xE9.jkl", "abc"}, {longName, ""}}));
    const RunResult r = RunCli({"gob", file});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "288\t3\tjkl\\caf\xE9.jkl\n291\t0\t" + longName + "\n");
}

TEST(Cli, GobRefusesWhatIsNoContainer) {
    TempDir dir;
    const std::string junk = kFixtures + "test-vfs-container-corrupt__res__junk.gob";
    std::string huge = BuildGob({{"a", "b"}});
    testing::SetWord(huge, 12, 0x7FFFFFFF);
    for (const std::string& file :
         {junk, dir.Join("absent.gob"), dir.WriteFile("huge.gob", huge), dir.Path()}) {
        SCOPED_TRACE(file);
        const RunResult r = RunCli({"gob", file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(file + ": "), std::string::npos) << r.err;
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

    const RunResult r =
        RunCli({"classify", "jk.GOB", "mots.goo", "multi.gob", "odd.goo", "mymod.gob",
                "notes.gob.txt", junk, kFixtures + "sample-vfs__episode__test1.gob"},
               dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "jk.GOB\tJK\t1\tsingle\t1.Mos_Eisley_and_Cos.rar\tMos Eisley & Co's\n"
              "mots.goo\tMotS\t1\tsingle\t1.Mos_Eisley___Co_s.rar\tMos Eisley & Co's\n"
              "multi.gob\tJK\t2\tmulti\t2.Arena__t_.rar\tArena \xE9t\xE9\n"
              "odd.goo\tMotS\t0\tnone\t0.Prototype_9.rar\tPrototype 9\n"
              "mymod.gob\tJK\t128\tmod\tMods\\mymod.gob.rar\tmymod.gob\n"
              "notes.gob.txt\t-\t-\t-\t-\t-\n" +
                  junk + "\t-\t-\t-\t-\t-\n" + kFixtures +
                  "sample-vfs__episode__test1.gob\tJK\t1\tsingle\t1.Test_Episode_1.rar\tTest "
                  "Episode 1\n");
    EXPECT_EQ(LineCount(r.err), 2u) << r.err;
    EXPECT_NE(r.err.find("notes.gob.txt: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(junk + ": "), std::string::npos) << r.err;
}

TEST(Cli, ClassifyExitsZeroWhenAllAreClassified) {
    const RunResult r = RunCli({"classify", kFixtures + "sample-vfs__mod1__mod.gob",
                                kFixtures + "sample-vfs__episode__test2.gob"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LineCount(r.out), 2u);
    EXPECT_EQ(r.err, "");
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
        const RunResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.outStart) {
            EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        }
    }
    // The program's help lists every command.
    const std::string help = RunCli({"--help"}).out;
    EXPECT_NE(help.find("\n  gob "), std::string::npos);
    EXPECT_NE(help.find("\n  classify "), std::string::npos);
}

TEST(Cli, DoubleDashEndsOptions) {
    TempDir dir;
    dir.WriteFile("-odd.gob", BuildGob({{"episode.jk", EpisodeJk("Dash", "10")}}));
    const RunResult r = RunCli({"classify", "--", "-odd.gob"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "-odd.gob\tJK\t10\tmulti\t10.Dash.rar\tDash\n");
}

} // namespace
} // namespace gobshelf
