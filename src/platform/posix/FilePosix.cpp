/*
 * Implements reading, mapping and writing files with POSIX descriptors stored as integers.
 * ReadFile reads by position or in order, FileView maps an open ReadFile into memory, and NewFile
 * writes a uniquely named temporary that ends either renamed over its target or unlinked. While a
 * temporary exists, its path sits in a fixed table of slots, so the handler
 * RemoveTemporariesOnInterrupt installs can unlink it on SIGINT, SIGTERM, SIGHUP or SIGBUS before
 * the signal's default action ends the process.
 */
#include "platform/File.h"
#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gobshelf::platform {

namespace {

// Large pieces keep the number of system calls low for the big files players keep.
constexpr std::size_t kCopyPiece = 4u << 20;

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Paths of new files that exist right now, for the signal handler. Fixed slots, so the handler
// needs no allocation or lock; beyond them cleanup on a signal is best effort.
std::array<std::atomic<char*>, 64> g_tempSlots{};

// Stores a heap copy of path in the first empty slot; the compare-exchange keeps two callers from
// taking the same slot. False when the copy fails or all 64 slots are taken, and that file is then
// not removed on a signal.
bool RegisterTemp(const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (!copy) return false;
    for (auto& slot : g_tempSlots) {
        char* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy)) return true;
    }
    std::free(copy);
    return false;
}

// Only the caller whose compare-exchange clears the slot frees the copy, so it is freed once.
void UnregisterTemp(const std::string& path) {
    for (auto& slot : g_tempSlots) {
        char* p = slot.load();
        if (p && path == p && slot.compare_exchange_strong(p, nullptr)) {
            std::free(p);
            return;
        }
    }
}

// Unlinks every path still registered, then restores the default action and raises the signal
// again, so the process ends as that signal would have ended it.
extern "C" void RemoveTemporariesAndReraise(int sig) {
    for (auto& slot : g_tempSlots)
        if (char* p = slot.load()) ::unlink(p);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The signals KeepInterruptsFromThisThread blocks; SIGBUS, also handled, is not among them.
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

std::string SystemErrorText(int code) {
    return std::strerror(code);
}

// umask can only be read by setting it, so it is set and put back once and cached. With a umask of
// 022 this gives 0666 & ~022 = 0644.
unsigned NewFilePermissions() {
    static const unsigned mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return static_cast<unsigned>(m);
    }();
    return 0666u & ~mask;
}

// ---- ReadFile

ReadFile::~ReadFile() {
    Close();
}

// The moved-from file is left closed with empty facts, so its destructor closes nothing.
ReadFile::ReadFile(ReadFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), facts_(std::exchange(other.facts_, {})),
      error_(other.error_) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kNoHandle);
        facts_ = std::exchange(other.facts_, {});
        error_ = other.error_;
    }
    return *this;
}

// error_ is kept, so the cause of a failure can still be read after closing.
void ReadFile::Close() noexcept {
    if (handle_ != kNoHandle) ::close(Fd(handle_));
    handle_ = kNoHandle;
    facts_ = {};
}

bool ReadFile::Open(const std::string& path, ReadPattern pattern) {
    Close();
    // A folder can be opened too; its Size is then 0. On failure error_ holds errno and the file
    // stays closed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        ::close(fd);
        return false;
    }
    handle_ = fd;
    facts_.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    facts_.ModifiedTime = static_cast<std::int64_t>(st.st_mtime);
    // The permission bits with set-user-id, set-group-id and sticky, without the file type.
    facts_.Permissions = static_cast<unsigned>(st.st_mode & 07777);
    facts_.IsRegular = S_ISREG(st.st_mode);
    facts_.IsFolder = S_ISDIR(st.st_mode);
    facts_.Volume = static_cast<std::uint64_t>(st.st_dev);
    facts_.Id = static_cast<std::uint64_t>(st.st_ino);
#ifdef POSIX_FADV_SEQUENTIAL
    // Offset 0 with length 0 hints the whole file as read in order, so the system reads further
    // ahead.
    if (pattern == ReadPattern::Sequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#else
    (void)pattern;
#endif
    error_ = 0;
    return true;
}

// Reads without moving the file position, so calls here do not disturb Read. Fewer than n bytes
// means the end of the file was reached; nothing means a failure, with errno in error_.
std::optional<std::size_t> ReadFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < n) {
        // An offset off_t cannot hold counts as the end of the file rather than becoming a
        // negative position.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t r = ::pread(Fd(handle_), p + done, n - done, static_cast<off_t>(offset));
        // A read cut short by a signal is tried again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error_ = errno;
            return std::nullopt;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return done;
}

// Reads from the current position and advances it, with the same results as ReadAt.
std::optional<std::size_t> ReadFile::Read(void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(Fd(handle_), p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error_ = errno;
            return std::nullopt;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

// ---- FileView

FileView::FileView(const ReadFile& file) {
    const std::uint64_t size = file.Size();
    // A closed or empty file, or one larger than the address space, leaves the view empty with
    // data_ null.
    if (!file.IsOpen() || size == 0 || size > std::numeric_limits<std::size_t>::max()) return;
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    // Paging everything in at once is much cheaper than page by page; for huge files it would
    // only crowd the memory.
    if (size <= (1u << 30)) flags |= MAP_POPULATE;
#endif
    // The mapping stays valid after the ReadFile's descriptor is closed; PROT_READ means it is
    // never written through.
    void* p =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags, Fd(file.handle_), 0);
    if (p == MAP_FAILED) return;
    ::madvise(p, static_cast<std::size_t>(size), MADV_SEQUENTIAL);
    data_ = static_cast<const unsigned char*>(p);
    size_ = static_cast<std::size_t>(size);
}

FileView::~FileView() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

bool FileView::Contains(const void* p, std::size_t n) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    // Subtracting before comparing avoids pointer overflow: with size_ 100 and p at offset 90, n
    // may be at most 10. An empty view contains nothing.
    return data_ && at >= begin && at - begin <= size_ && n <= size_ - (at - begin);
}

// ---- NewFile

NewFile::~NewFile() {
    Discard();
}

// A call that failed without setting errno, such as a write of zero bytes, records EIO. Always
// false, so callers can return the result directly.
bool NewFile::Failed() {
    error_ = errno ? errno : EIO;
    return false;
}

// mkstemp replaces the six X's with characters that make the name unique and makes the file
// exclusively with mode 0600. Registering the path lets a signal remove it.
bool NewFile::Create(const std::string& folder, std::string_view prefix) {
    Discard();
    std::string pattern = JoinPath(folder, std::string(prefix) + "XXXXXX");
#ifdef __linux__
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
#else
    const int fd = ::mkstemp(pattern.data());
    // Set just after creation, so programs started later do not inherit the descriptor.
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
    if (fd < 0) return Failed();
    handle_ = fd;
    path_ = pattern;
    position_ = 0;
    registered_ = RegisterTemp(path_);
    error_ = 0;
    return true;
}

// Loops over partial writes until all n bytes are written; position_ advances with each part.
bool NewFile::Write(const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n) {
        // Cleared, so a write that returns 0 is reported as EIO rather than an old error code.
        errno = 0;
        const ssize_t r = ::write(Fd(handle_), p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return Failed();
        p += r;
        n -= static_cast<std::size_t>(r);
        position_ += static_cast<std::uint64_t>(r);
    }
    return true;
}

// Writes at offset without moving the file position; position_ is not changed.
bool NewFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n) {
        errno = 0;
        const ssize_t r = ::pwrite(Fd(handle_), p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return Failed();
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

// Appends length bytes of source, starting at offset. On Linux copy_file_range first copies in the
// kernel, in pieces of at most 1 GiB. Anything left over, after an early end or a failure, is
// copied through a buffer with ReadAt and Write. A source shorter than offset + length gives
// ReadFailed.
CopyResult NewFile::CopyFrom(const ReadFile& source, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
    while (length) {
        // A local offset, so the source's own file position stays untouched.
        loff_t in = static_cast<loff_t>(offset);
        const ssize_t r = ::copy_file_range(
            Fd(source.handle_), &in, Fd(handle_), nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break; // not supported here, or the source is shorter: copy by hand
        offset += static_cast<std::uint64_t>(r);
        length -= static_cast<std::uint64_t>(r);
        position_ += static_cast<std::uint64_t>(r);
    }
#endif
    if (!length) return CopyResult::Done;
    // The buffer is only as large as the copy needs: 100 bytes left gives a 100-byte buffer, not 4
    // MiB.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyPiece)));
    while (length) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        const std::optional<std::size_t> got = source.ReadAt(offset, buffer.data(), n);
        if (!got || *got != n) {
            // A short read sets EIO; a failed read takes the source's own error.
            error_ = got ? EIO : source.Error();
            return CopyResult::ReadFailed;
        }
        if (!Write(buffer.data(), n)) return CopyResult::WriteFailed;
        offset += n;
        length -= n;
    }
    return CopyResult::Done;
}

bool NewFile::Truncate() {
    // Rewinds as well as emptying, so the next Write starts again at offset 0.
    if (::ftruncate(Fd(handle_), 0) != 0 || ::lseek(Fd(handle_), 0, SEEK_SET) != 0) return Failed();
    position_ = 0;
    return true;
}

bool NewFile::SetPermissions(unsigned bits) {
    // fchmod is not reduced by the umask, unlike the mode given to a new file.
    return ::fchmod(Fd(handle_), static_cast<mode_t>(bits & 07777)) == 0 || Failed();
}

bool NewFile::SetModifiedTime(std::int64_t secondsSince1970) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; only the modification time is set, in whole
    // seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[1].tv_nsec = 0;
    return ::futimens(Fd(handle_), times) == 0 || Failed();
}

bool NewFile::Flush() {
    // fsync forces the written data to disk. Done before RenameOver, it means a crash after the
    // rename finds complete contents under the target's name.
    return ::fsync(Fd(handle_)) == 0 || Failed();
}

bool NewFile::Close() {
    if (handle_ == ReadFile::kNoHandle) return true;
    const int fd = Fd(std::exchange(handle_, ReadFile::kNoHandle));
    // The handle is cleared even when close fails, so a second Close returns true.
    return ::close(fd) == 0 || Failed();
}

// After a failed close or rename the temporary stays registered and its path is kept, so Discard
// or the destructor still unlinks it. It is unregistered only once the rename succeeds.
bool NewFile::RenameOver(const std::string& target) {
    if (!Close()) return false;
    if (!RenameReplacing(path_, target)) return Failed();
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
    return true;
}

void NewFile::Discard() noexcept {
    if (handle_ != ReadFile::kNoHandle) ::close(Fd(handle_));
    handle_ = ReadFile::kNoHandle;
    // After a successful RenameOver path_ is empty, so the renamed file is never unlinked here.
    if (!path_.empty()) ::unlink(path_.c_str());
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
    position_ = 0;
}

// ---- Interruptions

void RemoveTemporariesOnInterrupt() {
    // SIGBUS: a file seen through a FileView was cut short by someone else while it was read.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGBUS}) {
        struct sigaction sa {};
        // The handler applies to the whole process, whatever thread installs it.
        sa.sa_handler = RemoveTemporariesAndReraise;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread only, so they are delivered to a thread
// that does not block them. Threads started from this one afterwards inherit the block.
void KeepInterruptsFromThisThread() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterruptSignals)
        sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace gobshelf::platform
