// Files read at any position, whole-file views, and new files made under a temporary name
// beside their final one and renamed over it once complete. Failures keep the system's error,
// which ErrorText() turns into the system's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf::platform {

// The system's description of one of its error codes (as kept by the classes below).
std::string SystemErrorText(int code);

// Permission bits (POSIX style, 0777 for everyone's read, write and run) a new file gets when
// nothing else is said: the user's defaults. Systems without such bits ignore them.
unsigned NewFilePermissions();

// What the system says about an open file.
struct FileFacts {
    std::uint64_t Size = 0;
    std::int64_t ModifiedTime = 0; // seconds since 1970-01-01 00:00 UTC
    unsigned Permissions = 0;      // POSIX style bits, 07777
    bool IsRegular = false;        // an ordinary file: not a folder, device or pipe
    bool IsFolder = false;
    // Equal pairs name one and the same file (reached through two paths or links).
    std::uint64_t Volume = 0;
    std::uint64_t Id = 0;
};

// Hints the system's read-ahead.
enum class ReadPattern { Random, Sequential };

// A file open for reading. Reads at a position never move the sequential position.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // False when path cannot be opened; ErrorText() says why. A folder opens where the system
    // allows it: Facts().IsFolder tells.
    bool Open(const std::string& path, ReadPattern pattern = ReadPattern::Random);
    bool IsOpen() const { return handle_ != kNoHandle; }
    void Close() noexcept;

    const FileFacts& Facts() const { return facts_; }
    std::uint64_t Size() const { return facts_.Size; }

    // Up to n bytes at offset: fewer only at the end of the file. Nothing on a read error.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, void* out, std::size_t n) const;
    // Up to n bytes from the sequential position, which moves past them; 0 at the end.
    std::optional<std::size_t> Read(void* out, std::size_t n);

    int Error() const { return error_; }
    std::string ErrorText() const { return SystemErrorText(error_); }

private:
    friend class FileView;
    friend class NewFile;
    static constexpr std::intptr_t kNoHandle = -1;

    std::intptr_t handle_ = kNoHandle; // the system's handle of the open file
    FileFacts facts_;
    mutable int error_ = 0;
};

// A read-only view of a whole file in memory, paged in as it is read. Empty when the system
// cannot map the file; callers then read it the ordinary way. The file may be closed once the
// view exists.
class FileView {
public:
    explicit FileView(const ReadFile& file);
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Whether the n bytes at p lie inside the view.
    bool Contains(const void* p, std::size_t n) const;

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Where an appending copy failed.
enum class CopyResult { Done, ReadFailed, WriteFailed };

// A new file under a temporary name in a folder, to be renamed over its final name once
// complete. Until then it is removed again when discarded or destroyed, and when the program
// is interrupted (see RemoveTemporariesOnInterrupt).
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file in folder, named prefix followed by characters that make it unique.
    bool Create(const std::string& folder, std::string_view prefix);
    const std::string& Path() const { return path_; }
    // Where the next Write goes: the bytes written so far.
    std::uint64_t Position() const { return position_; }

    bool Write(const void* data, std::size_t n);
    // Overwrites bytes written earlier; the position stays.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t n);
    // Appends length bytes of source starting at offset, inside the system where it can.
    CopyResult CopyFrom(const ReadFile& source, std::uint64_t offset, std::uint64_t length);
    // Empties the file to start over.
    bool Truncate();

    bool SetPermissions(unsigned bits);
    bool SetModifiedTime(std::int64_t secondsSince1970);
    // Puts the data on the disk, so a rename cannot expose a half-written file after a crash.
    bool Flush();
    // Closes the file, keeping it; only RenameOver or Discard may follow.
    bool Close();
    // Closes the file and renames it over target (replacing what is there). On failure the
    // file is still there under its temporary name.
    bool RenameOver(const std::string& target);
    // Closes and removes the file.
    void Discard() noexcept;

    int Error() const { return error_; }
    std::string ErrorText() const { return SystemErrorText(error_); }

private:
    bool Failed();

    std::intptr_t handle_ = ReadFile::kNoHandle;
    std::string path_;
    std::uint64_t position_ = 0;
    bool registered_ = false;
    int error_ = 0;
};

// Every NewFile that still exists is removed when the program is interrupted or terminated (or
// a file viewed through a FileView is cut short under it); the program then ends as it would
// have. Called once, early in main.
void RemoveTemporariesOnInterrupt();
// Keeps those interruptions away from the calling thread (a helper thread), so the cleanup runs
// on the main one.
void KeepInterruptsFromThisThread();

} // namespace gobshelf::platform
