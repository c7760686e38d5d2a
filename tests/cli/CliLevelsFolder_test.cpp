// gobshelf-cli around the levels folder: what it says of a folder that is none, that classify
// refuses what refresh refuses, and that it never waits on a pipe or keeps dead scratch folders.
#include "support/GobWriter.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;
using support::RunTool;
using support::TempDir;
using support::ToolRun;

ToolRun RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {GOBSHELF_CLI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

TEST(CliLevelsFolder, AFileGivenAsTheLevelsFolderIsNoFolder) {
    TempDir dir;
    const std::string file = dir.WriteFile("levels", "a file");
    for (const char* command : {"refresh", "list"}) {
        SCOPED_TRACE(command);
        const ToolRun r = RunCli({command, "--levels", file});
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("the levels folder " + file + " is not a folder"), std::string::npos)
            << r.Err;
    }
    EXPECT_EQ(support::ReadFileBytes(file), "a file");
}

// classify answers from the same rules the import files by: a name the import cannot use is
// refused by both, with the same reason.
TEST(CliLevelsFolder, ClassifyRefusesWhatRefreshLeaves) {
    TempDir dir;
    const std::string levels = dir.Join("levels");
    const std::string mod = BuildGob({{"cog\\a.cog", "x"}});
    dir.WriteFile("levels/bad:name.gob", mod);
    dir.WriteFile("levels/good.gob", mod);
    dir.WriteFile("levels/title.gob", BuildGob({{"episode.jk", EpisodeJk("Trailing ", "1")}}));

    const ToolRun classify =
        RunCli({"classify", levels + "/bad:name.gob", levels + "/good.gob", levels + "/title.gob"});
    EXPECT_EQ(classify.Code, 1);
    EXPECT_EQ(classify.Out, levels + "/bad:name.gob\t-\t-\t-\t-\t-\n" + levels +
                                "/good.gob\tJK\t128\tmod\tMods\\good.gob.rar\tgood.gob\n" + levels +
                                "/title.gob\tJK\t1\tsingle\t1.Trailing_.rar\tTrailing\n");
    const std::string reason = "its file name cannot be used for an archive name";
    EXPECT_NE(classify.Err.find("bad:name.gob: " + reason), std::string::npos) << classify.Err;

    const ToolRun refresh = RunCli({"refresh", "--levels", levels});
    EXPECT_EQ(refresh.Code, 1);
    EXPECT_EQ(refresh.Out, "JK\tsingle\t1.Trailing_.rar\tTrailing\t1\n"
                           "JK\tmod\tMods\\good.gob.rar\tgood.gob\t128\n");
    EXPECT_NE(refresh.Err.find("bad:name.gob: " + reason), std::string::npos) << refresh.Err;
    EXPECT_TRUE(std::filesystem::exists(levels + "/bad:name.gob"));
}

TEST(CliLevelsFolder, ListRefusesAListingThatIsAPipe) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.Join(".listing").c_str(), 0600), 0);
    ::alarm(30); // a list that waits on the pipe ends the test here
    const ToolRun r = RunCli({"list", "--levels", dir.Path()});
    ::alarm(0);
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find(".listing is not a regular file"), std::string::npos) << r.Err;
}

// The scratch folder of a refresh that was killed is removed by the next refresh; that of a
// refresh still running is not.
TEST(CliLevelsFolder, RefreshRemovesTheScratchFoldersOfKilledRuns) {
    TempDir dir;
    const std::string temp = dir.Join("tmp");
    std::filesystem::create_directories(dir.Join("levels"));
    // A process id that is free: a child's, once it has ended.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string dead = "gobshelf-cli-" + std::to_string(ended) + "-Ab12Cd";
    const std::string alive = "gobshelf-cli-" + std::to_string(::getpid()) + "-xY34z9";
    dir.WriteFile("tmp/" + dead + "/rar", "a left archiver");
    dir.WriteFile("tmp/" + alive + "/rar", "in use");
    dir.WriteFile("tmp/gobshelf-cli-789/rar", "not of this form");
    dir.WriteFile("tmp/gobshelf-cli-" + std::to_string(ended) + "-x/rar", "nor this");

    // The program takes its temporary folder from TMPDIR, which it inherits.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    const ToolRun r = RunCli({"refresh", "--levels", dir.Join("levels")});
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(temp))
        left.push_back(e.path().filename().string());
    std::vector<std::string> expected = {"gobshelf-cli-" + std::to_string(ended) + "-x",
                                         "gobshelf-cli-789", alive};
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

} // namespace
} // namespace gobshelf
