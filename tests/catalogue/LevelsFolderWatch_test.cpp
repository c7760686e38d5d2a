// The levels folder's watch: a file is handed to a pass once it has stopped changing for two
// seconds, a browser's partial download never, and a file the pass left not again until it
// changes.
#include "catalogue/LevelsFolderWatch.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using namespace std::chrono_literals;
using Clock = LevelsFolderWatch::Clock;

platform::FolderEntry File(std::string name, std::uint64_t size) {
    platform::FolderEntry e;
    e.Name = std::move(name);
    e.Size = size;
    return e;
}

TEST(LevelsFolderWatch, NamesThatWaitToBeFiled) {
    for (const char* name : {"level.gob", "MOD.GOO", "release.zip", "pack.7z", "old.RAR"})
        EXPECT_TRUE(WaitsToBeFiled(name)) << name;
    for (const char* name : {"release.zip.part", "level.gob.crdownload", "pack.7z.download",
                             "x.rar.PARTIAL", "readme.txt", ".listing", ".level.gob", "shot.png"})
        EXPECT_FALSE(WaitsToBeFiled(name)) << name;
}

TEST(LevelsFolderWatch, HandsOverFilesOnceTheyHaveSettled) {
    LevelsFolderWatch watch;
    const Clock::time_point t0{};
    // A download written in pieces: it keeps growing, so nothing is handed over.
    watch.Look({File("release.zip", 100)}, t0);
    EXPECT_TRUE(watch.Settling(t0 + 1s));
    watch.Look({File("release.zip", 5000)}, t0 + 1500ms);
    EXPECT_FALSE(watch.TakeReady(t0 + 3s)); // 1.5 s after its last change
    watch.Look({File("release.zip", 5000)}, t0 + 3400ms);
    EXPECT_TRUE(watch.TakeReady(t0 + 3600ms));
    EXPECT_FALSE(watch.TakeReady(t0 + 4s)); // handed once
    EXPECT_FALSE(watch.Settling(t0 + 4s));

    // Left by the pass (damaged, say): not handed again until it changes.
    watch.Look({File("release.zip", 5000)}, t0 + 10s);
    EXPECT_FALSE(watch.TakeReady(t0 + 20s));
    watch.Look({File("release.zip", 6000)}, t0 + 21s);
    EXPECT_FALSE(watch.TakeReady(t0 + 22s));
    EXPECT_TRUE(watch.TakeReady(t0 + 23s));

    // A partial download is left; renamed, it waits its two seconds like any other.
    watch.Look({File("level.gob.crdownload", 10)}, t0 + 30s);
    EXPECT_FALSE(watch.Settling(t0 + 30s));
    EXPECT_FALSE(watch.TakeReady(t0 + 40s));
    watch.Look({File("level.gob", 10)}, t0 + 41s);
    EXPECT_TRUE(watch.Settling(t0 + 42s));
    EXPECT_TRUE(watch.TakeReady(t0 + 43s));

    // One file settling holds back the others that have settled.
    watch.Look({File("a.gob", 1), File("b.gob", 1)}, t0 + 50s);
    watch.Look({File("a.gob", 1), File("b.gob", 2)}, t0 + 51500ms);
    EXPECT_FALSE(watch.TakeReady(t0 + 52500ms));
    EXPECT_TRUE(watch.TakeReady(t0 + 53600ms));
}

} // namespace
} // namespace gobshelf
