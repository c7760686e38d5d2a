// The files the archiver reads and writes, over the platform's file primitives. Errors become
// Failures that name the file and say what went wrong in the system's words.
#pragma once

#include "platform/File.h"
#include "rar/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gobshelf::rar {

// Large buffers keep the number of system calls low for the big files players keep.
inline constexpr std::size_t kIoChunk = 4u << 20;

class InputFile : public ByteSource {
public:
    // Opens a regular file for reading; Failure(ExitOpen) when it cannot.
    explicit InputFile(const std::string& path);

    std::uint64_t Size() const override { return file_.Size(); }
    [[nodiscard]] bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override;
    // Reads up to n bytes from the current position; 0 at the end. Failure on a read error.
    std::size_t Read(void* out, std::size_t n);

    const platform::ReadFile& File() const { return file_; }
    const std::string& Path() const { return path_; }
    std::int64_t ModifiedTime() const { return file_.Facts().ModifiedTime; }
    unsigned Mode() const { return file_.Facts().Permissions; }
    // Whether both name one and the same file (to notice a file being added to itself).
    bool SameFileAs(const InputFile& other) const;

private:
    std::string path_;
    platform::ReadFile file_;
};

// A read-only view of a whole file in memory, paged in as it is read. Empty when the file
// cannot be mapped; callers then read it the ordinary way.
class MappedFile {
public:
    explicit MappedFile(const InputFile& file) : view_(file.File()) {}

    const unsigned char* Data() const { return view_.Data(); }
    std::size_t Size() const { return view_.Size(); }
    bool Contains(const void* p, std::size_t n) const { return view_.Contains(p, n); }

private:
    platform::FileView view_;
};

// A new file with a hidden temporary name in a folder. It is removed again (also when the
// program is interrupted) unless it is renamed over its final name.
class TempFile {
public:
    // target names the file being made, for messages. Failure(ExitCreate) when the folder
    // does not take a new file.
    TempFile(const std::string& folder, const std::string& target);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return file_.Path(); }
    std::uint64_t Position() const { return file_.Position(); }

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
    void Discard() noexcept { file_.Discard(); }

private:
    [[noreturn]] void Fail(int code, const std::string& what);

    std::string target_;
    platform::NewFile file_;
};

// Creates a fresh hidden temporary folder inside folder; Failure(ExitCreate) when it cannot.
std::string MakeTempFolder(const std::string& folder);

} // namespace gobshelf::rar
