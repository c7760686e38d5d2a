// The files the archiver reads and writes. Errors become Failures that name the file and say
// what went wrong in the system's words.
#pragma once

#include "rar/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace gobshelf::rar {

// Large buffers keep the number of system calls low for the big files players keep.
inline constexpr std::size_t kIoChunk = 4u << 20;

class InputFile : public ByteSource {
public:
    // Opens a regular file for reading; Failure(ExitOpen) when it cannot.
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const override { return size_; }
    [[nodiscard]] bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override;
    // Reads up to n bytes from the current position; 0 at the end. Failure on a read error.
    std::size_t Read(void* out, std::size_t n);

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    std::int64_t ModifiedTime() const { return mtime_; }
    unsigned Mode() const { return mode_; }
    // Identifies the file on its file system (to notice a file being added to itself).
    std::uint64_t Device() const { return dev_; }
    std::uint64_t Inode() const { return ino_; }

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::int64_t mtime_ = 0;
    unsigned mode_ = 0;
    std::uint64_t dev_ = 0, ino_ = 0;
};

// A read-only view of a whole file in memory, paged in as it is read. Empty when the file
// cannot be mapped; callers then read it the ordinary way.
class MappedFile {
public:
    explicit MappedFile(const InputFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Contains(const void* p, std::size_t n) const;

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// A new file with a hidden temporary name in a folder. It is removed again (also when the
// program is interrupted) unless it is renamed over its final name.
class TempFile {
public:
    // target names the file being made, for messages. Failure(ExitCreate) when the folder
    // does not take a new file.
    TempFile(const std::string& folder, const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    std::uint64_t Position() const { return position_; }

    void Write(const void* data, std::size_t n);
    // Overwrites bytes written earlier (a header completed once its data is known).
    void WriteAt(std::uint64_t offset, const void* data, std::size_t n);
    // Appends length bytes of source starting at offset, in the kernel where it can.
    void CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length);
    // Empties the file to start over.
    void Truncate();

    void SetMode(unsigned mode);
    void SetModifiedTime(std::int64_t unixSeconds);
    // Flushes the data to the disk so a rename cannot expose a half-written file after a crash.
    void Flush();
    // Closes the file (keeping it); only RenameOver or Discard may follow.
    void Close();
    // Closes and renames the file over target. Failure(ExitWrite) when the rename fails; the
    // temporary file is removed then.
    void RenameOver(const std::string& target);
    // Closes and removes the file.
    void Discard() noexcept;

private:
    void Fail(int code, const std::string& what);

    std::string path_;
    std::string target_;
    int fd_ = -1;
    std::uint64_t position_ = 0;
    bool registered_ = false;
};

// Permission bits for a new file the way the user's umask wants them.
unsigned NewFileMode();

// The working folder of the process ("." when it cannot be named).
std::string CurrentFolder();
std::string FolderOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

enum class PathKind { Missing, File, Folder, Other };
PathKind KindOf(const std::string& path);

// Removes a temporary folder and everything below it, never following links.
void RemoveTree(const std::string& path) noexcept;
// Creates a fresh hidden temporary folder inside folder; Failure(ExitCreate) when it cannot.
std::string MakeTempFolder(const std::string& folder);

// Removes every registered temporary file when the program is interrupted or terminated.
void InstallCleanupOnSignals();
// Blocks the interrupting signals in the calling thread, so the cleanup runs on the main one.
void BlockCleanupSignals();

// The system's description of errno.
std::string ErrnoText(int error);

} // namespace gobshelf::rar
