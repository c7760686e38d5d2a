#include "rar/FileIo.h"

#include "rar/Failure.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gobshelf::rar {

namespace {

// Paths of temporary files that exist right now, for the signal handler. Fixed slots, so
// the handler needs no allocation or lock; beyond them cleanup on a signal is best effort.
std::array<std::atomic<char*>, 64> g_tempSlots{};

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

void UnregisterTemp(const std::string& path) {
    for (auto& slot : g_tempSlots) {
        char* p = slot.load();
        if (p && path == p && slot.compare_exchange_strong(p, nullptr)) {
            std::free(p);
            return;
        }
    }
}

extern "C" void CleanupAndReraise(int sig) {
    for (auto& slot : g_tempSlots)
        if (char* p = slot.load()) ::unlink(p);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

std::string ErrnoText(int error) {
    return std::strerror(error);
}

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure(ExitOpen, "cannot open " + path + ": " + ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int e = errno;
        ::close(fd_);
        throw Failure(ExitOpen, "cannot open " + path + ": " + ErrnoText(e));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd_);
        throw Failure(ExitOpen, "cannot open " + path + ": it is a folder");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw Failure(ExitOpen, "cannot open " + path + ": not a regular file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    mtime_ = static_cast<std::int64_t>(st.st_mtime);
    mode_ = static_cast<unsigned>(st.st_mode);
    dev_ = static_cast<std::uint64_t>(st.st_dev);
    ino_ = static_cast<std::uint64_t>(st.st_ino);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    while (n) {
        const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

std::size_t InputFile::Read(void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Failure(ExitOpen, "cannot read " + path_ + ": " + ErrnoText(errno));
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

MappedFile::MappedFile(const InputFile& file) {
    if (file.Size() == 0 || file.Size() > std::numeric_limits<std::size_t>::max()) return;
    // Paging everything in at once is much cheaper than page by page; for huge archives it
    // would only crowd the memory.
    const int populate = file.Size() <= (1u << 30) ? MAP_POPULATE : 0;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(file.Size()), PROT_READ,
                     MAP_PRIVATE | populate, file.Fd(), 0);
    if (p == MAP_FAILED) return;
    ::madvise(p, static_cast<std::size_t>(file.Size()), MADV_SEQUENTIAL);
    data_ = static_cast<const unsigned char*>(p);
    size_ = static_cast<std::size_t>(file.Size());
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

bool MappedFile::Contains(const void* p, std::size_t n) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return data_ && at >= begin && at - begin <= size_ && n <= size_ - (at - begin);
}

TempFile::TempFile(const std::string& folder, const std::string& target) : target_(target) {
    std::string pattern = JoinPath(folder, ".rar-XXXXXX");
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw Failure(ExitCreate, "cannot create " + target + ": " + ErrnoText(errno));
    path_ = pattern;
    registered_ = RegisterTemp(path_);
}

TempFile::~TempFile() {
    Discard();
}

void TempFile::Fail(int code, const std::string& what) {
    const int e = errno;
    Discard();
    throw Failure(code, what + ": " + ErrnoText(e));
}

void TempFile::Write(const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n) {
        const ssize_t r = ::write(fd_, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) Fail(ExitWrite, "cannot write " + target_);
        p += r;
        n -= static_cast<std::size_t>(r);
        position_ += static_cast<std::uint64_t>(r);
    }
}

void TempFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n) {
        const ssize_t r = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) Fail(ExitWrite, "cannot write " + target_);
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
}

void TempFile::CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length) {
    while (length) {
        loff_t in = static_cast<loff_t>(offset);
        const ssize_t r = ::copy_file_range(
            source.Fd(), &in, fd_, nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break; // not supported here, or the source is shorter: copy by hand
        offset += static_cast<std::uint64_t>(r);
        length -= static_cast<std::uint64_t>(r);
        position_ += static_cast<std::uint64_t>(r);
    }
    if (!length) return;
    std::vector<char> buffer(std::min<std::uint64_t>(length, kIoChunk));
    while (length) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!source.ReadAt(offset, buffer.data(), n)) {
            errno = errno ? errno : EIO;
            Fail(ExitOpen, "cannot read " + source.Path());
        }
        Write(buffer.data(), n);
        offset += n;
        length -= n;
    }
}

void TempFile::Truncate() {
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        Fail(ExitWrite, "cannot write " + target_);
    position_ = 0;
}

void TempFile::SetMode(unsigned mode) {
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0)
        Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::SetModifiedTime(std::int64_t unixSeconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[1].tv_nsec = 0;
    ::futimens(fd_, times); // a missing time is no reason to fail the file
}

void TempFile::Flush() {
    if (::fsync(fd_) != 0) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::RenameOver(const std::string& target) {
    Close();
    if (::rename(path_.c_str(), target.c_str()) != 0) Fail(ExitWrite, "cannot write " + target);
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
}

void TempFile::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
}

unsigned NewFileMode() {
    static const unsigned mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return static_cast<unsigned>(m);
    }();
    return 0666u & ~mask;
}

std::string CurrentFolder() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

PathKind KindOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

void RemoveTree(const std::string& path) noexcept {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string MakeTempFolder(const std::string& folder) {
    std::string pattern = JoinPath(folder, ".rar-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        throw Failure(ExitCreate, "cannot create a folder in " + folder + ": " + ErrnoText(errno));
    return pattern;
}

void InstallCleanupOnSignals() {
    // SIGBUS: a mapped archive was cut short by someone else while it was read.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGBUS}) {
        struct sigaction sa {};
        sa.sa_handler = CleanupAndReraise;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

void BlockCleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals)
        sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace gobshelf::rar
