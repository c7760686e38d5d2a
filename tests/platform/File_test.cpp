#include "platform/File.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace gobshelf::platform {
namespace {

namespace fs = std::filesystem;
using support::ReadFileBytes;
using support::TempDir;

// Every path below folder, sorted: what a failure must leave as it was.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7919) >> 3);
    return out;
}

// While it lives, this process cannot write files longer than limit: such writes fail, as on
// a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(WriteFileAtomic, ReplacesTheFileWholeAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir.Join("config.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    ASSERT_TRUE(WriteFileAtomic(path, "second, and longer"));
    EXPECT_EQ(ReadFileBytes(path), "second, and longer");

    const std::string program = dir.Join("tool");
    ASSERT_TRUE(WriteFileAtomic(program, "#!/bin/sh\n", nullptr, NewFileKind::Program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"config.txt", "tool"}));
}

TEST(WriteFileAtomic, AFailureLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string keep = dir.WriteFile("keep.txt", "old content");
    dir.WriteFile("in-the-way/inside", "x");
    const std::vector<std::string> before = Tree(dir.Path());
    struct Case {
        const char* Name;
        std::string Target;
        bool WriteFails;
    };
    const Case cases[] = {
        {"the disk fills half way", keep, true},
        {"a folder stands at the target", dir.Join("in-the-way"), false},
        {"the folder is missing", dir.Join("missing/new.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        bool written;
        {
            std::optional<FileSizeLimit> limit;
            if (c.WriteFails) limit.emplace(64 << 10);
            written = WriteFileAtomic(c.Target, Pattern(1 << 20), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(c.Target), std::string::npos) << error;
        EXPECT_EQ(Tree(dir.Path()), before);
        EXPECT_EQ(ReadFileBytes(keep), "old content");
    }
}

TEST(CopyWithProgress, CopiesTheWholeFileReportingProgressUpToItsLength) {
    TempDir dir;
    const std::string bytes = Pattern((5u << 20) / 2);
    const std::string source = dir.WriteFile("level.gob", bytes);
    const std::string target = dir.WriteFile("copy.gob", "an older copy");
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const auto record = [&calls](std::uint64_t done, std::uint64_t total) {
        calls.emplace_back(done, total);
    };
    std::string error;
    ASSERT_TRUE(CopyWithProgress(source, target, record, &error)) << error;
    EXPECT_EQ(ReadFileBytes(target), bytes);
    ASSERT_GE(calls.size(), 2u); // more than one piece
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, bytes.size());
        if (i > 0) {
            EXPECT_GT(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, bytes.size());

    // An empty file is complete at once.
    calls.clear();
    const std::string empty = dir.WriteFile("empty.gob", "");
    ASSERT_TRUE(CopyWithProgress(empty, dir.Join("empty copy.gob"), record));
    EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}}));
    EXPECT_EQ(Tree(dir.Path()),
              (std::vector<std::string>{"copy.gob", "empty copy.gob", "empty.gob", "level.gob"}));
}

TEST(CopyWithProgress, AFailureLeavesNoHalfFileUnderTheTarget) {
    TempDir dir;
    const std::string source = dir.WriteFile("level.gob", Pattern(3u << 20));
    const std::string older = dir.WriteFile("older.gob", "an older copy");
    dir.WriteFile("in-the-way/inside", "x");
    struct Case {
        const char* Name;
        std::string Source, Target;
        bool WriteFails, SourceGrows;
    };
    const Case cases[] = {
        {"missing source", dir.Join("missing.gob"), dir.Join("new.gob"), false, false},
        {"a folder stands at the target", source, dir.Join("in-the-way"), false, false},
        {"the disk fills half way", source, dir.Join("new.gob"), true, false},
        {"the disk fills over an older copy", source, older, true, false},
        {"the source grows while it is copied", source, dir.Join("new.gob"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> before = Tree(dir.Path());
        const std::string sourceBefore = fs::exists(c.Source) ? ReadFileBytes(c.Source) : "";
        bool grown = false;
        const auto grow = [&](std::uint64_t, std::uint64_t) {
            if (!c.SourceGrows || grown) return;
            std::ofstream(c.Source, std::ios::binary | std::ios::app) << "more";
            grown = true;
        };
        std::string error;
        bool copied;
        {
            std::optional<FileSizeLimit> limit;
            if (c.WriteFails) limit.emplace(1 << 20);
            copied = CopyWithProgress(c.Source, c.Target, grow, &error);
        }
        EXPECT_FALSE(copied);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Tree(dir.Path()), before);
        EXPECT_EQ(ReadFileBytes(older), "an older copy");
        if (c.SourceGrows) std::ofstream(c.Source, std::ios::binary) << sourceBefore;
    }
}

TEST(MakeTempFolder, MakesANewEmptyFolderEachTime) {
    TempDir parent;
    const std::optional<std::string> a = MakeTempFolder(parent.Path(), "work-");
    const std::optional<std::string> b = MakeTempFolder(parent.Path(), "work-");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const std::string& made : {*a, *b}) {
        EXPECT_TRUE(FolderExists(made));
        EXPECT_TRUE(ListFolder(made).empty());
        EXPECT_EQ(FolderOf(made), parent.Path());
        EXPECT_EQ(fs::path(made).filename().string().rfind("work-", 0), 0u) << made;
    }

    const std::optional<std::string> system = MakeTempFolder({}, "gobshelf-probe-");
    ASSERT_TRUE(system);
    EXPECT_EQ(fs::path(*system).parent_path(), fs::path(TempFolder()));
    EXPECT_TRUE(RemoveTree(*system));
    EXPECT_FALSE(FolderExists(*system));

    std::string error;
    EXPECT_FALSE(MakeTempFolder(parent.Join("missing"), "work-", &error));
    EXPECT_NE(error.find(parent.Join("missing")), std::string::npos) << error;
}

TEST(RemoveTree, RemovesEverythingBelowButNothingALinkLeadsTo) {
    TempDir dir;
    const std::string outside = dir.WriteFile("outside/precious.gob", "keep");
    dir.WriteFile("tree/a/b/file", "x");
    fs::create_directory_symlink(dir.Join("outside"), dir.Join("tree/a/link"));
    EXPECT_TRUE(RemoveTree(dir.Join("tree")));
    EXPECT_FALSE(fs::exists(dir.Join("tree")));
    EXPECT_EQ(ReadFileBytes(outside), "keep");
}

TEST(ReadFile, ReadsAtAnyPositionWithoutMovingTheSequentialOne) {
    TempDir dir;
    ReadFile file;
    ASSERT_TRUE(file.Open(dir.WriteFile("digits", "0123456789")));
    EXPECT_EQ(file.Size(), 10u);
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file.ReadAt(7, buf, 8), 3u); // fewer only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(file.ReadAt(20, buf, 8), 0u);
    EXPECT_EQ(file.Read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(file.Read(buf, 8), 0u);

    ReadFile missing;
    EXPECT_FALSE(missing.Open(dir.Join("missing")));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_NE(missing.Error(), 0);
}

TEST(Paths, FolderOfAndJoinPathAreEachOthersInverse) {
    struct Case {
        const char* Path;
        const char* Folder;
    };
    for (const Case& c : {Case{"levels/JK/1.rar", "levels/JK"}, Case{"1.rar", "."},
                          Case{"/1.rar", "/"}, Case{"/levels/1.rar", "/levels"}}) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FolderOf(c.Path), c.Folder);
    }
    EXPECT_EQ(JoinPath("levels", "JK"), "levels/JK");
    EXPECT_EQ(JoinPath("levels/", "JK"), "levels/JK");
    EXPECT_EQ(JoinPath("", "JK"), "JK");
    EXPECT_EQ(FolderOf(JoinPath("levels/JK", "1.rar")), "levels/JK");
}

} // namespace
} // namespace gobshelf::platform
