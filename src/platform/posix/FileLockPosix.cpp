/*
 * Holds an exclusive flock lock on an open descriptor. Acquire opens or makes the file, then tries
 * a non-blocking lock every 50 ms until the wait runs out; destroying the last holder closes the
 * descriptor and lets go.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace gobshelf::platform {

struct FileLock::Held {
    int Fd = -1;
    ~Held() {
        if (Fd >= 0) ::close(Fd); // closing lets go of the lock
    }
};

FileLock::FileLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&& other) noexcept = default;
FileLock& FileLock::operator=(FileLock&& other) noexcept = default;

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
    auto held = std::make_unique<Held>();
    // O_NOFOLLOW refuses a link at path; O_CLOEXEC keeps started programs from inheriting the
    // descriptor and so keeping the lock.
    held->Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (held->Fd < 0) return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(held->Fd, LOCK_EX | LOCK_NB) == 0) return FileLock(std::move(held));
        // A wait of zero tries exactly once.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace gobshelf::platform
