// Writing out, running and removing the carried archiver, and the command lines it is run with.
#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "rar/EmbeddedArchiver.h"
#include "support/Portability.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

namespace gobshelf::support {
namespace {

namespace fs = std::filesystem;

class CountingHost : public NullHost {
public:
    void ProcessPendingEvents() override { ++Pumps; }
    int Pumps = 0;
};

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(ArchiverTool, RendersTheCommandLinesTheProgramRuns) {
    const std::string Q = "\"";
    const std::string P = "C:\\Gob Shelf", L = "D:\\My Levels\\Jedi Knight";
    const std::string program = P + "\\rar.exe";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        // Packing a dropped container (Jedi Knight, single player).
        {PackArguments(L + "\\JK\\" + "1.Mos Eisley.rar", L + "\\" + "mos eisley.gob"),
         Q + P + "\\rar.exe" + Q + " -o+ -m5 -ep1 a " + Q + L + "\\JK\\" + "1.Mos Eisley.rar" + Q +
             " " + Q + L + "\\" + "mos eisley.gob" + Q},
        // Unpacking an archive no entry names, found while walking a folder.
        {UnpackArguments(L + "\\MotS\\Mods" + "\\" + "big mod.rar"),
         Q + P + "\\rar.exe" + Q + " -o+ e " + Q + L + "\\MotS\\Mods" + "\\" + "big mod.rar" + Q},
        // Installing a stored mod of Mysteries of the Sith.
        {UnpackArguments(L + "\\MotS\\" + "Mods\\x.rar"),
         Q + P + "\\rar.exe" + Q + " -o+ e " + Q + L + "\\MotS\\" + "Mods\\x.rar" + Q},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderCommandLine(program, c.arguments), c.line);

    // A backslash before a closing quote is doubled, or Windows would read it as \".
    EXPECT_EQ(RenderCommandLine("C:\\rar.exe", {"e", "D:\\dir\\"}),
              "\"C:\\rar.exe\" e \"D:\\dir\\\\\"");
}

TEST(ArchiverTool, WritesAndRemovesTheArchiverWithoutFailing) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Path();
    const std::string first = "first image", second = "second, longer image";
    state.ArchiverImage = Bytes(first);
    ASSERT_TRUE(WriteArchiver(state));
    state.ArchiverImage = Bytes(second);
    ASSERT_TRUE(WriteArchiver(state));
    EXPECT_EQ(ArchiverPath(state),
              dir.Join("rar-" + std::to_string(platform::CurrentProcessId()) + kProgramSuffix));
    EXPECT_EQ(ReadFileBytes(ArchiverPath(state)), second);
#ifndef _WIN32 // Windows runs a file by its extension: there is no bit to set
    EXPECT_NE(fs::status(ArchiverPath(state)).permissions() & fs::perms::owner_exec,
              fs::perms::none);
#endif
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "no temporary file is left";

    RemoveArchiver(state);
    EXPECT_FALSE(fs::exists(ArchiverPath(state)));
    RemoveArchiver(state); // already gone: ignored

    AppState nowhere;
    nowhere.DataFolder = dir.Join("missing/folder");
    nowhere.ArchiverImage = Bytes(first);
    EXPECT_FALSE(WriteArchiver(nowhere));
    RemoveArchiver(nowhere);
    state.ArchiverImage = {};
    EXPECT_FALSE(WriteArchiver(state));
    EXPECT_FALSE(fs::exists(ArchiverPath(state)));
}

// The test child stands in for the archiver and records how it was run. On Windows the
// arguments reach it through the one command line RenderCommandLine makes.
TEST(ArchiverTool, RunsFromAnArgumentVectorInTheWorkingFolder) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Path();
    const std::string child = ReadFileBytes(GOBSHELF_TEST_CHILD);
    state.ArchiverImage = Bytes(child);
    ASSERT_TRUE(WriteArchiver(state));
    fs::create_directories(dir.Join("work"));
    CountingHost host;
    const ScopedVariable record("GOBSHELF_TEST_CHILD_RECORD", "run.txt");
    const std::string awkward = "a b \"c\" \\\"d\\\" e\\.rar";
    EXPECT_EQ(RunArchiver(state, host, {"-o+", "e", awkward}, dir.Join("work")), 3);
    const std::u8string folder = fs::canonical(dir.Join("work")).u8string();
    EXPECT_EQ(ReadFileBytes(dir.Join("work/run.txt")),
              std::string(folder.begin(), folder.end()) + "\n-o+\ne\n" + awkward + "\n");
    EXPECT_GT(host.Pumps, 0) << "windows are kept painted while waiting";

    RemoveArchiver(state);
    EXPECT_EQ(RunArchiver(state, host, {"l", "x.rar"}), -1);
}

TEST(ArchiverTool, TheCarriedArchiverPacksAndUnpacks) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Join("data");
    fs::create_directories(state.DataFolder);
    state.ArchiverImage = EmbeddedArchiver();
    ASSERT_GT(state.ArchiverImage.size(), 10000u);
    ASSERT_TRUE(WriteArchiver(state));

    const std::string container = dir.WriteFile("levels/My Level.gob", "GOB \x14 level data");
    fs::create_directories(dir.Join("levels/JK"));
    const std::string archive = dir.Join("levels/JK/1.My Level.rar");
    NullHost host;
    ASSERT_EQ(RunArchiver(state, host, PackArguments(archive, container)), 0);
    // The listing the import reads: LF line ends only (a Windows program writing in text mode
    // would end each line in CR LF), and the name without anything after it.
    platform::ProcessOptions capture;
    capture.Output = platform::Stream::Capture;
    const std::uint64_t size = ReadFileBytes(container).size();
    EXPECT_EQ(platform::RunProcess({ArchiverPath(state), "l", archive}, capture).Output,
              std::to_string(size) + "\tMy Level.gob\n");
    const auto listed = ListArchive(state, host, archive);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().Name, "My Level.gob");
    EXPECT_EQ(listed->front().Size, size);
    fs::create_directories(dir.Join("episode"));
    ASSERT_EQ(RunArchiver(state, host, UnpackArguments(archive), dir.Join("episode")), 0);
    EXPECT_EQ(ReadFileBytes(dir.Join("episode/My Level.gob")), ReadFileBytes(container));
    EXPECT_EQ(
        RunArchiver(state, host, UnpackArguments(dir.Join("missing.rar")), dir.Join("episode")), 6);
    RemoveArchiver(state);
    EXPECT_TRUE(fs::is_empty(state.DataFolder));
}

} // namespace
} // namespace gobshelf::support
