/*
 * Holds an exclusive lock on one byte of a file for as long as the FileLock owns the file's
 * handle. Acquire opens or creates the file with full sharing, so others can still open it, then
 * retries a non-blocking lock every 50 ms until wait runs out.
 */
#include "platform/FileLock.h"

#include "platform/win32/Wide.h"

#include <thread>

namespace gobshelf::platform {

struct FileLock::Held {
    win32::Handle File;
};

FileLock::FileLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
FileLock::~FileLock() = default; // closing the handle lets go of the lock
FileLock::FileLock(FileLock&& other) noexcept = default;
FileLock& FileLock::operator=(FileLock&& other) noexcept = default;

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
    auto held = std::make_unique<Held>();
    held->File =
        win32::Handle(::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held->File.Valid()) return std::nullopt;
    // A wait of zero still tries once before giving up.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED at{};
        // The zeroed OVERLAPPED puts the one locked byte at offset 0; the file need not be that
        // long.
        if (::LockFileEx(held->File.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                         1, 0, &at))
            return FileLock(std::move(held));
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace gobshelf::platform
