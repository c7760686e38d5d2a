#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "support/Portability.h"
#include "support/TempDir.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Child(std::vector<std::string> steps) {
    steps.insert(steps.begin(), GOBSHELF_TEST_CHILD);
    return steps;
}

// The child writes far more than a pipe holds to both streams, one after the other: a parent
// that reads one stream to its end before the other, or none at all, leaves it waiting until
// its own alarm ends it (exit code -1).
TEST(RunProcess, NeverBlocksOnMoreOutputThanAPipeHolds) {
    struct Case {
        Stream Output, Errors;
        bool Callback;
        std::size_t Limit;
    };
    const Case cases[] = {
        {Stream::Capture, Stream::Capture, false, 16u << 20},
        {Stream::Capture, Stream::Capture, true, 16u << 20},
        {Stream::Capture, Stream::Discard, false, 16u << 20},
        {Stream::Discard, Stream::Capture, true, 16u << 20},
        {Stream::Discard, Stream::Discard, false, 16u << 20},
        {Stream::Capture, Stream::Capture, false, 1000}, // the rest is read and thrown away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "output " << static_cast<int>(c.Output) << ", errors "
                                          << static_cast<int>(c.Errors) << ", limit " << c.Limit);
        ProcessOptions options;
        options.Output = c.Output;
        options.Errors = c.Errors;
        options.CaptureLimit = c.Limit;
        if (c.Callback) options.WhileWaiting = [] {};
        const ProcessResult run =
            RunProcess(Child({"out", "1000000", "err", "1000000", "out", "1000"}), options);
        EXPECT_TRUE(run.Started);
        EXPECT_EQ(run.ExitCode, 0);
        const auto expected = [&](Stream s, std::size_t all) -> std::size_t {
            return s == Stream::Capture ? std::min(all, c.Limit) : 0;
        };
        EXPECT_EQ(run.Output.size(), expected(c.Output, 1001000));
        EXPECT_EQ(run.Errors.size(), expected(c.Errors, 1000000));
        EXPECT_EQ(run.Output.find_first_not_of('o'), std::string::npos);
    }
}

// A folder named outside ASCII (and outside the system's code page on Windows) is reached whole.
TEST(RunProcess, StartsInTheWorkingFolder) {
    support::TempDir dir;
    const std::string folder = dir.Join("Zo\xC3\xAB's levels \xE2\x80\x93 \xE8\xA1\xA8");
    ASSERT_TRUE(MakeFolder(folder));
    ProcessOptions options;
    options.WorkingFolder = folder;
    options.Output = Stream::Capture;
    const ProcessResult run = RunProcess(Child({"pwd"}), options);
    ASSERT_EQ(run.ExitCode, 0);
    const std::u8string canonical = fs::canonical(FsPath(folder)).u8string();
    EXPECT_EQ(run.Output, std::string(canonical.begin(), canonical.end()));
}

// The windows are repainted through the callback: it must run while the child is quiet and
// while it keeps writing.
TEST(RunProcess, CallsWhileWaitingAsTheChildRuns) {
    for (const char* step : {"sleep", "drip"}) {
        SCOPED_TRACE(step);
        int calls = 0;
        ProcessOptions options;
        options.Output = Stream::Capture;
        options.WhileWaiting = [&calls] { ++calls; };
        const ProcessResult run = RunProcess(Child({step, "400"}), options);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_GE(calls, 5); // about every 10 ms while the child runs 400 ms
    }
}

TEST(RunProcess, TellsAProgramThatDidNotStartFromOneThatFailed) {
    support::TempDir dir;
    const std::string notRunnable = dir.WriteFile("plain.txt", "not a program");
    struct Case {
        const char* Name;
        std::vector<std::string> Argv;
        std::string Folder;
        bool Search;
    };
    const Case notStarted[] = {
        {"missing program", {dir.Join("missing")}, {}, false},
        {"not on PATH", {"gobshelf-no-such-program"}, {}, true},
        {"not runnable", {notRunnable}, {}, false},
        {"missing working folder", Child({"exit", "0"}), dir.Join("missing"), false},
        {"no program", {}, {}, false},
    };
    for (const Case& c : notStarted) {
        SCOPED_TRACE(c.Name);
        ProcessOptions options;
        options.WorkingFolder = c.Folder;
        options.SearchPath = c.Search;
        const ProcessResult run = RunProcess(c.Argv, options);
        EXPECT_FALSE(run.Started);
        EXPECT_EQ(run.ExitCode, -1);
    }

    ProcessResult run = RunProcess(Child({"exit", "7"}));
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, 7);
    ProcessOptions quiet;
    quiet.Errors = Stream::Discard;
    run = RunProcess(Child({"abort"}), quiet);
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, -1); // did not end normally
}

using support::kPathListSeparator;
using support::kProgramSuffix;

// PATH as the child will have it decides where the program is found.
TEST(RunProcess, FindsTheProgramOnTheChildsPath) {
    support::TempDir dir;
    fs::copy_file(GOBSHELF_TEST_CHILD, dir.Join(std::string("gobshelf-probe") + kProgramSuffix));
    ProcessOptions options;
    options.SearchPath = true;
    options.Environment = {{"PATH", dir.Join("missing") + kPathListSeparator + dir.Path()}};
    const std::vector<std::string> argv{"gobshelf-probe", "exit", "5"};
    ProcessResult run = RunProcess(argv, options);
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, 5);

    options.Environment = {{"PATH", dir.Join("missing")}};
    EXPECT_FALSE(RunProcess(argv, options).Started);
}

// Whether found names the file expected; on Windows the extension added may differ in case.
void ExpectFound(const std::optional<std::string>& found, const std::string& expected) {
    ASSERT_TRUE(found) << expected;
#ifdef _WIN32
    EXPECT_TRUE(text::IEquals(*found, expected)) << *found;
#else
    EXPECT_EQ(*found, expected);
#endif
}

// A file without the run bit is not runnable on POSIX, one without a program's extension on
// Windows: "first" holds such a file.
TEST(FindOnPath, GivesTheFirstRunnableFileOfThatName) {
    support::TempDir dir;
    dir.WriteFile("first/wine", "not runnable");
    for (const char* folder : {"second", "third"}) {
        fs::create_directories(dir.Join(folder));
        fs::copy_file(GOBSHELF_TEST_CHILD, JoinPath(dir.Join(folder), "wine") + kProgramSuffix);
    }
    const std::string sep(1, kPathListSeparator);
    const support::ScopedVariable path("PATH", dir.Join("first") + sep + sep + dir.Join("second") +
                                                   sep + dir.Join("third"));

    ExpectFound(FindOnPath("wine"), JoinPath(dir.Join("second"), "wine") + kProgramSuffix);
    EXPECT_EQ(FindOnPath("gobshelf-no-such-program"), std::nullopt);
    EXPECT_EQ(FindOnPath(""), std::nullopt);
    // A name with a folder is not searched.
    const std::string third = JoinPath(dir.Join("third"), "wine") + kProgramSuffix;
    ExpectFound(FindOnPath(third), third);
    EXPECT_EQ(FindOnPath(JoinPath(dir.Join("first"), "wine")), std::nullopt);
}

} // namespace
} // namespace gobshelf::platform
