/*
 * Tests the platform file layer in real temporary folders. WriteFileAtomic and CopyWithProgress
 * must either leave the whole new file at the target, or leave the folder tree and any older file
 * exactly as they were. The tests also cover MakeTempFolder, ListFolder, RemoveTree and ReadFile's
 * positioned and sequential reads, plus the path helpers' handling of non-ASCII names, short forms
 * and folder/join pairs. On non-Windows systems, FileSizeLimit lowers the process file-size limit
 * so that writes fail partway, as they would on a full disk.
 */
#include "platform/File.h"
#include "platform/Platform.h"
#include "support/Portability.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace gobshelf::platform {
namespace {

namespace fs = std::filesystem;
using support::ReadFileBytes;
using support::TempDir;

// Every path below folder, sorted: what a failure must leave as it was.
std::vector<std::string> Tree(const std::string& folder) {
    // Paths are relative and use forward slashes, and they are sorted so the listing order does
    // not matter. A temporary file left behind by a failed write shows up as an extra entry when
    // before and after are compared.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the same bytes for the same size, varying along the file, so a copy can be compared
// against its source.
std::string Pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7919) >> 3);
    return out;
}

#ifndef _WIN32
// While it lives, this process cannot write files longer than limit: such writes fail, as on
// a full disk.
class FileSizeLimit {
public:
    // Only the soft limit is lowered; the hard limit is kept as it was. SIGXFSZ is ignored so that
    // a write past the limit fails with an error instead of the signal's default action ending the
    // test process.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit and the signal handler apply to the whole process, so both go back to their saved
    // values as soon as the write under test is done.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The soft and hard file-size limits in force before this object changed them.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif

TEST(WriteFileAtomic, ReplacesTheFileWholeAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir.Join("config.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    ASSERT_TRUE(WriteFileAtomic(path, "second, and longer"));
    EXPECT_EQ(ReadFileBytes(path), "second, and longer");

    const std::string program = dir.Join("tool");
    // Program sets the owner execute bit, while the default kind used for config.txt leaves it
    // off.
    ASSERT_TRUE(WriteFileAtomic(program, "#!/bin/sh\n", nullptr, NewFileKind::Program));
#ifndef _WIN32 // Windows runs a file by its extension: there is no bit to set
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
    // Only the two targets remain, so no temporary file was left beside them.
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
    };
    // In both cases the final file cannot be put in place. The error must name the target, and
    // nothing may be added or changed.
    const Case cases[] = {
        {"a folder stands at the target", dir.Join("in-the-way")},
        {"the folder is missing", dir.Join("missing/new.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(WriteFileAtomic(c.Target, Pattern(1 << 20), &error));
        EXPECT_NE(error.find(c.Target), std::string::npos) << error;
        EXPECT_EQ(Tree(dir.Path()), before);
        EXPECT_EQ(ReadFileBytes(keep), "old content");
    }
}

TEST(WriteFileAtomic, ADiskThatFillsHalfWayLeavesTheOldFileAndNoTemporary) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoFileSizeLimit;
#else
    TempDir dir;
    const std::string keep = dir.WriteFile("keep.txt", "old content");
    const std::vector<std::string> before = Tree(dir.Path());
    {
        std::string error;
        bool written;
        {
            // A 64 KiB limit (65536 bytes) against a 1 MiB write (1048576 bytes) makes the write
            // fail about a sixteenth of the way through. The inner block lifts the limit again
            // before the checks run.
            const FileSizeLimit limit(64 << 10);
            written = WriteFileAtomic(keep, Pattern(1 << 20), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(keep), std::string::npos) << error;
        EXPECT_EQ(Tree(dir.Path()), before);
        EXPECT_EQ(ReadFileBytes(keep), "old content");
    }
#endif
}

TEST(CopyWithProgress, CopiesTheWholeFileReportingProgressUpToItsLength) {
    TempDir dir;
    // 2.5 MiB (2621440 bytes), which this test expects to be reported in at least two progress
    // calls.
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
    // Every call reports the full length as its total, and the amount done rises strictly from one
    // call to the next.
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
    // A zero-length copy reports exactly one call, 0 of 0.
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
#ifndef _WIN32
        {"the disk fills half way", source, dir.Join("new.gob"), true, false},
        {"the disk fills over an older copy", source, older, true, false},
#endif
        {"the source grows while it is copied", source, dir.Join("new.gob"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> before = Tree(dir.Path());
        const std::string sourceBefore = fs::exists(c.Source) ? ReadFileBytes(c.Source) : "";
        bool grown = false;
        // At the first progress call this appends four bytes, so the source ends up longer than it
        // was when the copy began, and the copy must fail.
        const auto grow = [&](std::uint64_t, std::uint64_t) {
            if (!c.SourceGrows || grown) return;
            std::ofstream(c.Source, std::ios::binary | std::ios::app) << "more";
            grown = true;
        };
        std::string error;
        bool copied;
        {
#ifndef _WIN32
            std::optional<FileSizeLimit> limit;
            // A 1 MiB limit against the 3 MiB source (3145728 bytes) makes the write fail partway
            // through.
            if (c.WriteFails) limit.emplace(1 << 20);
#endif
            copied = CopyWithProgress(c.Source, c.Target, grow, &error);
        }
        EXPECT_FALSE(copied);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Tree(dir.Path()), before);
        // Checked in every case, including the one that copies over older.gob, which must keep its
        // old bytes.
        EXPECT_EQ(ReadFileBytes(older), "an older copy");
        // Puts the source back to its original bytes so that later cases copy it unchanged.
        if (c.SourceGrows) std::ofstream(c.Source, std::ios::binary) << sourceBefore;
    }
}

#ifdef _WIN32
TEST(CopyWithProgress, ADiskThatFillsHalfWayLeavesNoHalfFile) {
    GTEST_SKIP() << support::kNoFileSizeLimit;
}
#endif

TEST(MakeTempFolder, MakesANewEmptyFolderEachTime) {
    TempDir parent;
    const std::optional<std::string> a = MakeTempFolder(parent.Path(), "work-");
    // The same prefix twice still gives two different new folders.
    const std::optional<std::string> b = MakeTempFolder(parent.Path(), "work-");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const std::string& made : {*a, *b}) {
        EXPECT_TRUE(FolderExists(made));
        EXPECT_TRUE(ListFolder(made).empty());
        EXPECT_EQ(FolderOf(made), parent.Path());
        EXPECT_EQ(fs::path(made).filename().string().rfind("work-", 0), 0u) << made;
    }

    // With an empty parent, the folder is made in the system's TempFolder().
    const std::optional<std::string> system = MakeTempFolder({}, "gobshelf-probe-");
    ASSERT_TRUE(system);
    EXPECT_EQ(fs::path(*system).parent_path(), fs::path(TempFolder()));
    EXPECT_TRUE(RemoveTree(*system));
    EXPECT_FALSE(FolderExists(*system));

    std::string error;
    // A parent that does not exist makes the call fail, with an error naming that parent.
    EXPECT_FALSE(MakeTempFolder(parent.Join("missing"), "work-", &error));
    EXPECT_NE(error.find(parent.Join("missing")), std::string::npos) << error;
}

// Every entry's kind, links followed, whatever the listing is asked for; sizes where asked.
TEST(ListFolder, TellsEachKindWithLinksFollowedWithOrWithoutSizes) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoFifos;
#else
    TempDir dir;
    dir.WriteFile("file", "12345");
    fs::create_directory(dir.Join("folder"));
    fs::create_symlink(dir.Join("file"), dir.Join("to-file"));
    fs::create_directory_symlink(dir.Join("folder"), dir.Join("to-folder"));
    // A link to a path that does not exist cannot be followed, so the expected kind is Special,
    // the same as a named pipe.
    fs::create_symlink(dir.Join("gone"), dir.Join("dangling"));
    ASSERT_EQ(::mkfifo(dir.Join("pipe").c_str(), 0600), 0);
    const std::map<std::string, EntryKind> expected = {
        {"file", EntryKind::RegularFile},    {"folder", EntryKind::Folder},
        {"to-file", EntryKind::RegularFile}, {"to-folder", EntryKind::Folder},
        {"dangling", EntryKind::Special},    {"pipe", EntryKind::Special}};

    for (const ListingDetail detail : {ListingDetail::KindsAndSizes, ListingDetail::KindsOnly}) {
        const bool sizes = detail == ListingDetail::KindsAndSizes;
        std::map<std::string, EntryKind> kinds;
        for (const FolderEntry& e : ListFolder(dir.Path(), detail)) {
            // The folder and special flags never both hold; a regular file has neither.
            ASSERT_FALSE(e.IsFolder && e.IsSpecial) << e.Name;
            const EntryKind kind = e.IsFolder    ? EntryKind::Folder
                                   : e.IsSpecial ? EntryKind::Special
                                                 : EntryKind::RegularFile;
            kinds[e.Name] = kind;
            // The listing and a look at the path itself agree.
            EXPECT_EQ(kind, KindOfEntry(dir.Join(e.Name))) << e.Name;
            if (sizes) {
                // Only regular files have a size, and links to a file report the target's 5 bytes;
                // folders, links to folders and special entries report 0 in this listing.
                EXPECT_EQ(e.Size, kind == EntryKind::RegularFile ? 5u : 0u) << e.Name;
            }
        }
        EXPECT_EQ(kinds, expected) << "sizes: " << sizes;
    }
#endif
}

TEST(RemoveTree, RemovesEverythingBelowButNothingALinkLeadsTo) {
    TempDir dir;
    const std::string outside = dir.WriteFile("outside/precious.gob", "keep");
    dir.WriteFile("tree/a/b/file", "x");
    std::error_code linked;
    // The link inside the tree leads to a folder outside it. RemoveTree must remove the link
    // itself, not the files it leads to.
    fs::create_directory_symlink(dir.Join("outside"), dir.Join("tree/a/link"), linked);
    if (linked) GTEST_SKIP() << "this system makes no symbolic links here: " << linked.message();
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
    // Read moves the sequential position forward; ReadAt reads at the position given and leaves
    // the sequential one where it was.
    EXPECT_EQ(file.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file.ReadAt(7, buf, 8), 3u); // fewer only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    // A position past the end reads nothing.
    EXPECT_EQ(file.ReadAt(20, buf, 8), 0u);
    // Sequential reading carries on from byte 4, unaffected by the ReadAt calls above.
    EXPECT_EQ(file.Read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(file.Read(buf, 8), 0u);

    ReadFile missing;
    EXPECT_FALSE(missing.Open(dir.Join("missing")));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_NE(missing.Error(), 0);
}

// Names outside ASCII, and outside the system's code page on Windows, are written, found,
// read and renamed whole.
TEST(Paths, NamesOutsideAsciiArriveWhole) {
    TempDir dir;
    // Both folder and file names hold multi-byte UTF-8, and the rename, the listing and the
    // case-blind lookup must keep them byte for byte.
    const std::string folder = dir.Join("Zo\xC3\xAB's levels \xE2\x80\x93 \xE8\xA1\xA8");
    ASSERT_TRUE(MakeFolder(folder));
    const std::string file = JoinPath(folder, "caf\xC3\xA9.gob");
    ASSERT_TRUE(WriteFileAtomic(file, "level bytes"));
    EXPECT_EQ(ReadWholeFile(file), "level bytes");
    EXPECT_EQ(KindOfEntry(file), EntryKind::RegularFile);
    const std::string renamed = JoinPath(folder, "\xC3\x89T\xC3\x89 \xE8\xA1\xA8.gob");
    ASSERT_TRUE(RenameReplacing(file, renamed));
    const std::vector<FolderEntry> entries = ListFolder(folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "\xC3\x89T\xC3\x89 \xE8\xA1\xA8.gob");
    // 11 is the length of "level bytes".
    EXPECT_EQ(entries[0].Size, 11u);
    // The lookup matches despite the upper-case extension and returns the name as it is stored on
    // disk.
    EXPECT_EQ(FindChildNoCase(folder, "\xC3\x89T\xC3\x89 \xE8\xA1\xA8.GOB"), renamed);
    EXPECT_FALSE(FileExists(file));
}

// The games take blank-free paths: the short form of a path names the same file and, where
// the system has such forms (Windows), holds no blank.
TEST(Paths, ShortPathNamesTheSameFileWithoutBlanks) {
    TempDir dir;
    const std::string file = dir.WriteFile("Gob Shelf/mod folder/level one.gob", "x");
    const std::string shortForm = ShortPath(file);
    ReadFile original, viaShort;
    ASSERT_TRUE(original.Open(file));
    ASSERT_TRUE(viaShort.Open(shortForm)) << shortForm;
    // The file is identified by its id and volume, because on Windows the short text need not
    // equal the original path.
    EXPECT_EQ(viaShort.Facts().Id, original.Facts().Id);
    EXPECT_EQ(viaShort.Facts().Volume, original.Facts().Volume);
#ifdef _WIN32
    EXPECT_EQ(shortForm.find(' '), std::string::npos) << shortForm;
#else
    // Elsewhere ShortPath returns the path unchanged.
    EXPECT_EQ(shortForm, file);
#endif
    // What is not there has no short form: the path comes back as it is.
    EXPECT_EQ(ShortPath(dir.Join("no such file.gob")), dir.Join("no such file.gob"));
}

TEST(Paths, FolderOfAndJoinPathAreEachOthersInverse) {
    struct Case {
        const char* Path;
        const char* Folder;
    };
    // A name with no folder gives "."; a file at the root keeps the root separator, so "/1.rar"
    // gives "/".
    const std::vector<Case> cases = {
        {"levels/JK/1.rar", "levels/JK"},
        {"1.rar", "."},
        {"/1.rar", "/"},
        {"/levels/1.rar", "/levels"},
#ifdef _WIN32
        // Either separator, and a drive's root keeps its separator.
        {"levels\\JK\\1.rar", "levels\\JK"},
        {"C:\\1.rar", "C:\\"},
        {"C:\\JK\\1.rar", "C:\\JK"},
        {"C:1.rar", "C:"},
        {"\\\\server\\share\\1.rar", "\\\\server\\share"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FolderOf(c.Path), c.Folder);
    }
    const std::string separator(1, Separator());
    EXPECT_EQ(JoinPath("levels", "JK"), "levels" + separator + "JK");
    // No second separator is added when the folder already ends in one, and an empty folder gives
    // the name alone.
    EXPECT_EQ(JoinPath("levels/", "JK"), "levels/JK");
    EXPECT_EQ(JoinPath("", "JK"), "JK");
    // FolderOf undoes JoinPath.
    EXPECT_EQ(FolderOf(JoinPath("levels/JK", "1.rar")), "levels/JK");
}

} // namespace
} // namespace gobshelf::platform
