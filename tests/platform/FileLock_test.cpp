// The advisory lock two Gobshelf programs share a folder by: held by one holder at a time,
// waited for up to the time given, let go of when its holder goes.
#include "platform/FileLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace gobshelf::platform {
namespace {

using namespace std::chrono_literals;

TEST(FileLock, OneHolderAtATime) {
    support::TempDir dir;
    const std::string path = dir.Join(".lock-gobshelf");
    std::optional<FileLock> first = FileLock::Acquire(path, 0ms);
    ASSERT_TRUE(first);
    // A second holder (another open of the file, as another program's) waits, then gives up.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FileLock::Acquire(path, 300ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // Moved, it is still held; gone, it is free.
    FileLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(FileLock::Acquire(path, 0ms));
    { const FileLock gone = std::move(moved); }
    EXPECT_TRUE(FileLock::Acquire(path, 0ms));
    // A folder that does not exist holds no lock.
    EXPECT_FALSE(FileLock::Acquire(dir.Join("none/.lock-gobshelf"), 0ms));
}

} // namespace
} // namespace gobshelf::platform
