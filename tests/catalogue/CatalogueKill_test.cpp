// Catalogue passes killed part way, at chosen runs of the archiver, then run again: no package is
// lost or doubled, no temporary file stays, and a newer version dropped afterwards survives.
//
// The pass runs in a child process whose archiver is a script: it counts its runs, hands each
// to the real archiver, and at the chosen run ends the child's whole process group (the pass
// and the archiver) with SIGKILL, as a power cut or a killed program would.
#include "catalogue/ArchiverTool.h"
#include "catalogue/CataloguePass.h"
#include "catalogue/LevelsFolder.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/Portability.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32

namespace gobshelf {
namespace {

TEST(CatalogueKillTest, KilledPassesLoseNothingAndLeaveNothing) {
    GTEST_SKIP() << support::kNoFork;
}

} // namespace
} // namespace gobshelf

#else

#include <csignal>
#include <filesystem>
#include <map>
#include <numeric>
#include <sys/wait.h>
#include <unistd.h>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::ReadFileBytes;

enum class Kill {
    Before,    // the run never starts
    Truncated, // the archiver dies part way through writing its temporary file
    Unrenamed, // an archive is complete in its temporary file, not yet renamed into place
    After,     // the run ends well; the pass dies before it looks at the result
};

struct KillPoint {
    int Run; // 1-based count of archiver runs in the killed pass
    Kill How;
};

std::string_view Name(Kill how) {
    switch (how) {
    case Kill::Before:
        return "before";
    case Kill::Truncated:
        return "truncated";
    case Kill::Unrenamed:
        return "unrenamed";
    case Kill::After:
        break;
    }
    return "after";
}

struct Package {
    std::string FileName;
    std::string Title; // empty: a mod
    std::string Bytes;
};

// 24 packages of both games in 22 archives: levels, four mods, and two pairs of levels whose
// titles are the same, so each pair shares one archive.
std::vector<Package> MakePackages(int version) {
    std::vector<Package> out;
    for (int i = 0; i < 24; ++i) {
        Package p;
        const std::string n = std::to_string(i);
        const bool mod = i % 6 == 5;
        p.FileName = (mod ? "mod" : "level") + n + (i % 4 == 3 ? ".goo" : ".gob");
        // Noise: the archiver cannot shrink it below the 512 bytes at which the truncated kind
        // of kill stops its writing.
        const std::string data = support::Noise(static_cast<unsigned>(i * 7919 + version), 1500);
        if (mod) {
            p.Bytes = support::BuildGob({{"cog\\force" + n + ".cog", data}});
        } else {
            p.Title = "Level " + std::to_string(i == 1 || i == 13 ? i - 1 : i);
            p.Bytes = support::BuildGob({{"episode.jk", support::EpisodeJk(p.Title, "1")},
                                         {"jkl\\level" + n + ".jkl", data}});
        }
        out.push_back(std::move(p));
    }
    return out;
}

class CatalogueKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Levels(""));
        fs::create_directories(root.Join("data"));
        // The real archiver, which the script hands every run to.
        const auto image = EmbeddedArchiver();
        root.WriteFile("tools/rar",
                       std::string(reinterpret_cast<const char*>(image.data()), image.size()));
        fs::permissions(root.Join("tools/rar"), fs::perms::owner_all);
        state.LevelsFolder = Levels("");
        state.DataFolder = root.Join("data");
        state.Archives = &downloads::TheArchiveReader();
    }

    std::string Levels(std::string_view relative) const {
        return root.Join("levels/" + std::string(relative));
    }

    void Drop(const std::vector<Package>& packages) const {
        for (const Package& p : packages)
            root.WriteFile("levels/" + p.FileName, p.Bytes);
    }

    // A whole pass that runs to its end.
    CataloguePassReport Pass() {
        script = Script({0, Kill::After});
        state.ArchiverImage = {reinterpret_cast<const unsigned char*>(script.data()),
                               script.size()};
        support::RecordingHost host;
        state.ProgressBase = 0.0;
        return RunCataloguePass(state, host);
    }

    // The archiver the passes write out: a script that hands its runs to the real archiver, and
    // kills the process group at the point given (never at run 0).
    std::string Script(KillPoint point) const {
        const std::string tools = root.Join("tools");
        root.WriteFile("tools/count", "0\n");
        fs::remove(root.Join("tools/kept"));
        return "#!/bin/sh\n"
               "t='" +
               tools +
               "'\n"
               "read n < \"$t/count\"; n=$((n + 1)); echo $n > \"$t/count\"\n"
               "[ $n -eq " +
               std::to_string(point.Run) +
               " ] || exec \"$t/rar\" \"$@\"\n"
               "case " +
               std::string(Name(point.How)) +
               " in\n"
               "truncated) { ( ulimit -f 1; exec \"$t/rar\" \"$@\" ); } 2>/dev/null ;;\n"
               "unrenamed) if [ \"$4\" = a ]; then\n"
               "    a=$5; [ -e \"$a\" ] && cp -p \"$a\" \"$t/kept\"\n"
               "    \"$t/rar\" \"$@\"\n"
               "    mv \"$a\" \"$(dirname \"$a\")/.rar-K$(printf %05d $n)\"\n"
               "    [ -e \"$t/kept\" ] && mv \"$t/kept\" \"$a\"\n"
               "  else \"$t/rar\" \"$@\"; fi ;;\n"
               "after) \"$t/rar\" \"$@\" ;;\n"
               "esac\n"
               "kill -KILL 0\n";
    }

    // Runs one pass in a child process killed at the point given. True when it was killed
    // (false: the pass ended before that run).
    bool KilledPass(KillPoint point) {
        script = Script(point);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            AppState child = state;
            child.ArchiverImage = {reinterpret_cast<const unsigned char*>(script.data()),
                                   script.size()};
            child.ProgressBase = 0.0;
            support::RecordingHost host;
            RunCataloguePass(child, host);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Every file (or, with folders, every folder) below the levels folder, by path relative
    // to it.
    std::vector<std::string> AllEntries(bool folders = false) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(Levels("")))
            if (e.is_directory() == folders)
                out.push_back(fs::relative(e.path(), Levels("")).string());
        return out;
    }

    // Where each package's bytes lie: the dropped files in the levels folder and the files held
    // by every archive below it.
    std::multimap<std::string, std::string> WhereBytesLie() {
        std::multimap<std::string, std::string> out;
        for (const std::string& relative : AllEntries()) {
            const std::string path = Levels(relative);
            if (relative.ends_with(".rar")) {
                support::TempDir unpacked;
                platform::ProcessOptions options;
                options.WorkingFolder = unpacked.Path();
                const int code =
                    platform::RunProcess({root.Join("tools/rar"), "-o+", "e", path}, options)
                        .ExitCode;
                EXPECT_EQ(code, 0) << relative;
                for (const auto& e : fs::directory_iterator(unpacked.Path()))
                    out.emplace(ReadFileBytes(e.path().string()),
                                relative + ":" + e.path().filename().string());
            } else if (relative.find('/') == std::string::npos && relative != ".listing" &&
                       relative != "readme.txt") {
                out.emplace(ReadFileBytes(path), relative);
            }
        }
        return out;
    }

    // The state every pass must leave once it has run to its end.
    void ExpectSettled(const std::vector<Package>& packages) {
        for (const std::string& folder : AllEntries(true))
            EXPECT_TRUE(folder == "JK" || folder == "JK/Mods" || folder == "MotS" ||
                        folder == "MotS/Mods")
                << "left behind: " << folder;
        for (const std::string& relative : AllEntries()) {
            const std::string name = fs::path(relative).filename().string();
            EXPECT_TRUE(relative.ends_with(".rar") || relative == ".listing" ||
                        relative == "readme.txt")
                << "left behind: " << relative;
            EXPECT_FALSE(name.starts_with(".rar-")) << relative;
        }
        const auto where = WhereBytesLie();
        for (const Package& p : packages)
            EXPECT_EQ(where.count(p.Bytes), 1u) << p.FileName;
        EXPECT_EQ(where.size(), packages.size()); // nothing else, and no copy of anything

        // The catalogue names each archive once, and every archive.
        const std::string listing = ReadFileBytes(Levels(".listing"));
        std::size_t archives = 0;
        for (const std::string& relative : AllEntries())
            if (relative.ends_with(".rar")) {
                ++archives;
                const std::string name = relative.substr(relative.find('/') + 1);
                std::string stored = name;
                std::replace(stored.begin(), stored.end(), '/', '\\');
                EXPECT_NE(listing.find("\n" + stored + "\xFF"), std::string::npos) << relative;
            }
        EXPECT_EQ(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')),
                  archives + 1);
    }

    // Kills a pass at point, then checks what the next pass makes of it, and that newer
    // versions dropped after that are kept through two more passes. firstPackRun: the run
    // that packs the first dropped file (the pass packs them in the order of their names).
    void KillAndRecover(KillPoint point, std::vector<Package> packages, int firstPackRun) {
        SCOPED_TRACE("killed at run " + std::to_string(point.Run) + ", " +
                     std::string(Name(point.How)));
        ASSERT_TRUE(KilledPass(point));
        const CataloguePassReport report = Pass();
        EXPECT_TRUE(report.LeftFiles.empty())
            << report.LeftFiles.front().Path << ": " << report.LeftFiles.front().Reason;
        EXPECT_TRUE(report.Problems.empty());
        ExpectSettled(packages);

        // Newer versions, under the same names, of a level, a twin, a mod, a MotS level and of
        // the package being packed when the pass was killed: an old state of its archive may
        // have been left in a temporary file.
        std::vector<std::size_t> changed = {0, 2, 3, 5};
        std::vector<std::size_t> byName(packages.size());
        std::iota(byName.begin(), byName.end(), std::size_t{0});
        std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
            return packages[a].FileName < packages[b].FileName;
        });
        const int packed = point.Run - firstPackRun;
        if (packed >= 0 && packed < static_cast<int>(packages.size()))
            changed.push_back(byName[static_cast<std::size_t>(packed)]);
        const std::vector<Package> newer = MakePackages(1);
        for (std::size_t k : changed) {
            packages[k] = newer[k];
            root.WriteFile("levels/" + newer[k].FileName, newer[k].Bytes);
        }
        // The first files them; the second must leave them be.
        EXPECT_TRUE(Pass().LeftFiles.empty());
        EXPECT_TRUE(Pass().LeftFiles.empty());
        ExpectSettled(packages);
    }

    support::TempDir root;
    AppState state;
    std::string script; // what state.ArchiverImage holds
};

TEST_F(CatalogueKillTest, KilledImportLosesNothingAndLeavesNothing) {
    // Runs 1-24 pack the packages, runs 25-46 list the 22 archives to check them before each
    // dropped file is deleted.
    const std::vector<KillPoint> points = {
        {1, Kill::Before}, {3, Kill::Truncated}, {9, Kill::Unrenamed},
        {24, Kill::After}, {35, Kill::After},
    };
    for (const KillPoint& point : points) {
        fs::remove_all(Levels(""));
        fs::create_directories(Levels(""));
        const std::vector<Package> packages = MakePackages(0);
        Drop(packages);
        KillAndRecover(point, packages, 1);
    }
}

TEST_F(CatalogueKillTest, KilledRestoreLosesNothingAndLeavesNothing) {
    // A lost .listing: runs 1-22 unpack the 22 archives, runs 23-46 file the packages again
    // and 47-68 check them.
    const std::vector<KillPoint> points = {
        {2, Kill::Truncated},
        {12, Kill::After},
        {26, Kill::Unrenamed},
        {55, Kill::After},
    };
    const std::vector<Package> packages = MakePackages(0);
    Drop(packages);
    ASSERT_TRUE(Pass().LeftFiles.empty());
    fs::remove(Levels(".listing"));
    const std::string filed = root.Join("filed");
    fs::copy(Levels(""), filed, fs::copy_options::recursive);
    for (const KillPoint& point : points) {
        fs::remove_all(Levels(""));
        fs::copy(filed, Levels(""), fs::copy_options::recursive);
        KillAndRecover(point, packages, 23);
    }
}

TEST_F(CatalogueKillTest, KilledDownloadImportLosesNothingAndLeavesNothing) {
    // A download of four packages (a level, a MotS level, a mod and another level, each with its
    // own archive) and a readme: runs 1-8 pack each package with the readme and list its
    // archive, in the order of the packages' names. The pass unpacks the download before run 1.
    const std::vector<Package> all = MakePackages(0);
    const std::vector<Package> packages = {all[0], all[2], all[3], all[5]};
    const std::string readme = "Four packages.\r\n" + support::Noise(99, 700);
    std::vector<support::ZipEntry> entries;
    for (const Package& p : packages)
        entries.push_back({"release/" + p.FileName, p.Bytes});
    entries.push_back({"release/readme.txt", readme});
    const std::string zip = support::ZipBytes(entries);

    const std::vector<KillPoint> points = {
        {1, Kill::Before}, {3, Kill::Truncated}, {5, Kill::Unrenamed},
        {6, Kill::After},  {8, Kill::After},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE("killed at run " + std::to_string(point.Run) + ", " +
                     std::string(Name(point.How)));
        fs::remove_all(Levels(""));
        fs::create_directories(Levels(""));
        root.WriteFile("levels/release.zip", zip);
        ASSERT_TRUE(KilledPass(point));
        // Until every package is filed, the download stays.
        EXPECT_TRUE(fs::exists(Levels("release.zip")));

        const CataloguePassReport report = Pass();
        EXPECT_TRUE(report.LeftFiles.empty())
            << report.LeftFiles.front().Path << ": " << report.LeftFiles.front().Reason;
        EXPECT_FALSE(fs::exists(Levels("release.zip")));
        for (const std::string& folder : AllEntries(true))
            EXPECT_TRUE(folder == "JK" || folder == "JK/Mods" || folder == "MotS" ||
                        folder == "MotS/Mods")
                << "left behind: " << folder;
        const auto where = WhereBytesLie();
        for (const Package& p : packages)
            EXPECT_EQ(where.count(p.Bytes), 1u) << p.FileName;
        // The readme beside each package, and nothing else anywhere.
        EXPECT_EQ(where.count(readme), packages.size());
        EXPECT_EQ(where.size(), 2 * packages.size());
        const std::string listing = ReadFileBytes(Levels(".listing"));
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 5);
    }
}

} // namespace
} // namespace gobshelf

#endif
