#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <utility>
#include <vector>

namespace gobshelf::platform {

using win32::Narrow;
using win32::Widen;

namespace {

// Large pieces keep the number of system calls low for the big files players keep.
constexpr std::size_t kCopyPiece = 4u << 20;
// The most one ReadFile or WriteFile call moves (its count is 32 bits).
constexpr std::size_t kMostPerCall = 1u << 30;

HANDLE H(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// INVALID_HANDLE_VALUE is -1, which the classes keep for "no handle".
std::intptr_t Keep(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

int LastError() {
    const DWORD code = ::GetLastError();
    return code ? static_cast<int>(code) : static_cast<int>(ERROR_GEN_FAILURE);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// Paths of new files that exist right now, for the console's interrupt handler, which runs on
// a thread of its own. Fixed slots, so the handler needs no lock; beyond them cleanup on an
// interrupt is best effort.
std::array<std::atomic<wchar_t*>, 64> g_tempSlots{};

bool RegisterTemp(const std::string& path) {
    wchar_t* copy = ::_wcsdup(Widen(path).c_str());
    if (!copy) return false;
    for (auto& slot : g_tempSlots) {
        wchar_t* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy)) return true;
    }
    std::free(copy);
    return false;
}

void UnregisterTemp(const std::string& path) {
    const std::wstring wide = Widen(path);
    for (auto& slot : g_tempSlots) {
        wchar_t* p = slot.load();
        if (p && wide == p && slot.compare_exchange_strong(p, nullptr)) {
            std::free(p);
            return;
        }
    }
}

BOOL WINAPI RemoveTemporaries(DWORD) {
    for (auto& slot : g_tempSlots)
        if (wchar_t* p = slot.load()) ::DeleteFileW(p);
    return FALSE; // the system's own handling ends the program as it would have
}

} // namespace

std::string SystemErrorText(int code) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? Narrow(std::wstring_view(buffer, n)) : std::string();
    ::LocalFree(buffer);
    // The system's sentence ends in a full stop and a line break; ours go on after it.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "system error " + std::to_string(static_cast<unsigned>(code)) : text;
}

unsigned NewFilePermissions() {
    return 0666;
}

// ---- ReadFile

ReadFile::~ReadFile() {
    Close();
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), facts_(std::exchange(other.facts_, {})),
      error_(other.error_), position_(std::exchange(other.position_, 0)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kNoHandle);
        facts_ = std::exchange(other.facts_, {});
        error_ = other.error_;
        position_ = std::exchange(other.position_, 0);
    }
    return *this;
}

void ReadFile::Close() noexcept {
    if (handle_ != kNoHandle) ::CloseHandle(H(handle_));
    handle_ = kNoHandle;
    facts_ = {};
    position_ = 0;
}

bool ReadFile::Open(const std::string& path, ReadPattern pattern) {
    Close();
    // Others may read, write, rename and delete the file while it is open, as on POSIX; a
    // folder opens too (Facts tells).
    HANDLE h = ::CreateFileW(
        Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (pattern == ReadPattern::Sequential ? FILE_FLAG_SEQUENTIAL_SCAN
                                                                         : FILE_FLAG_RANDOM_ACCESS),
        nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = LastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        error_ = LastError();
        ::CloseHandle(h);
        return false;
    }
    handle_ = Keep(h);
    const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool regular = !folder && ::GetFileType(h) == FILE_TYPE_DISK;
    facts_.Size =
        regular ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 0;
    facts_.ModifiedTime = win32::UnixSeconds(info.ftLastWriteTime);
    facts_.Permissions = folder                                              ? 0755u
                         : (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u
                                                                             : 0644u;
    facts_.IsRegular = regular;
    facts_.IsFolder = folder;
    facts_.Volume = info.dwVolumeSerialNumber;
    facts_.Id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    error_ = 0;
    return true;
}

std::optional<std::size_t> ReadFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < n) {
        OVERLAPPED at = At(offset);
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min(n - done, kMostPerCall));
        if (!::ReadFile(H(handle_), p + done, want, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            error_ = LastError();
            return std::nullopt;
        }
        if (got == 0) break;
        done += got;
        offset += got;
    }
    return done;
}

std::optional<std::size_t> ReadFile::Read(void* out, std::size_t n) {
    // Every read names its position, so reads at a position leave this one alone.
    const std::optional<std::size_t> got = ReadAt(position_, out, n);
    if (got) position_ += *got;
    return got;
}

// ---- FileView

FileView::FileView(const ReadFile& file) {
    const std::uint64_t size = file.Size();
    if (!file.IsOpen() || size == 0 || size > std::numeric_limits<std::size_t>::max()) return;
    win32::Handle mapping(
        ::CreateFileMappingW(H(file.handle_), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.Valid()) return;
    // The view keeps the mapping, and the file, alive on its own.
    void* p = ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    if (!p) return;
    data_ = static_cast<const unsigned char*>(p);
    size_ = static_cast<std::size_t>(size);
}

FileView::~FileView() {
    if (data_) ::UnmapViewOfFile(data_);
}

bool FileView::Contains(const void* p, std::size_t n) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return data_ && at >= begin && at - begin <= size_ && n <= size_ - (at - begin);
}

// ---- NewFile

NewFile::~NewFile() {
    Discard();
}

bool NewFile::Failed() {
    error_ = LastError();
    return false;
}

bool NewFile::Create(const std::string& folder, std::string_view prefix) {
    Discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = JoinPath(folder, std::string(prefix) + win32::UniqueSuffix());
        // Not shared for writing: nobody else writes into a file being made. Readers and a
        // rename over it are let in, as on POSIX.
        HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return Failed();
        }
        handle_ = Keep(h);
        path_ = path;
        position_ = 0;
        registered_ = RegisterTemp(path_);
        error_ = 0;
        return true;
    }
    return Failed();
}

bool NewFile::Write(const void* data, std::size_t n) {
    if (!WriteAt(position_, data, n)) return false;
    position_ += n;
    return true;
}

bool NewFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n) {
        OVERLAPPED at = At(offset);
        DWORD put = 0;
        const auto want = static_cast<DWORD>(std::min(n, kMostPerCall));
        if (!::WriteFile(H(handle_), p, want, &put, &at)) return Failed();
        if (put == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return Failed();
        }
        p += put;
        n -= put;
        offset += put;
    }
    return true;
}

CopyResult NewFile::CopyFrom(const ReadFile& source, std::uint64_t offset, std::uint64_t length) {
    if (!length) return CopyResult::Done;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyPiece)));
    while (length) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        const std::optional<std::size_t> got = source.ReadAt(offset, buffer.data(), n);
        if (!got || *got != n) {
            error_ = got ? static_cast<int>(ERROR_HANDLE_EOF) : source.Error();
            return CopyResult::ReadFailed;
        }
        if (!Write(buffer.data(), n)) return CopyResult::WriteFailed;
        offset += n;
        length -= n;
    }
    return CopyResult::Done;
}

bool NewFile::Truncate() {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(H(handle_), start, nullptr, FILE_BEGIN) || !::SetEndOfFile(H(handle_)))
        return Failed();
    position_ = 0;
    return true;
}

bool NewFile::SetPermissions(unsigned) {
    return true; // Windows keeps rights in access lists that a new file inherits
}

bool NewFile::SetModifiedTime(std::int64_t secondsSince1970) {
    const FILETIME time = win32::FileTimeOf(secondsSince1970);
    return ::SetFileTime(H(handle_), nullptr, nullptr, &time) || Failed();
}

bool NewFile::Flush() {
    return ::FlushFileBuffers(H(handle_)) || Failed();
}

bool NewFile::Close() {
    if (handle_ == ReadFile::kNoHandle) return true;
    return ::CloseHandle(H(std::exchange(handle_, ReadFile::kNoHandle))) || Failed();
}

bool NewFile::RenameOver(const std::string& target) {
    if (!Close()) return false;
    if (!RenameReplacing(path_, target)) return Failed();
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
    return true;
}

void NewFile::Discard() noexcept {
    if (handle_ != ReadFile::kNoHandle) ::CloseHandle(H(handle_));
    handle_ = ReadFile::kNoHandle;
    if (!path_.empty()) ::DeleteFileW(Widen(path_).c_str());
    if (registered_) UnregisterTemp(path_);
    registered_ = false;
    path_.clear();
    position_ = 0;
}

// ---- Interruptions

void RemoveTemporariesOnInterrupt() {
    // Ctrl+C, Ctrl+Break, the console window closed, the user logging off.
    ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
}

void KeepInterruptsFromThisThread() {
    // The console's handler runs on a thread of its own: no thread is ever interrupted.
}

} // namespace gobshelf::platform
