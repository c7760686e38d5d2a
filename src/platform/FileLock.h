// An advisory lock on a file, held while the object lives: two Gobshelf programs that ask for
// the same file's lock never hold it at once. The system lets go of it when the holder ends,
// however it ends, so a killed program leaves no stale lock.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace gobshelf::platform {

class FileLock {
public:
    // Locks path (made when missing), trying again for up to wait while another process holds
    // it. Nothing when it stayed held, or the file cannot be made or opened.
    static std::optional<FileLock> Acquire(const std::string& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    struct Held;
    explicit FileLock(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

} // namespace gobshelf::platform
