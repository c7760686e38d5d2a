// The one reader of GOB/GOO containers. Open reads the header and the whole directory with one
// read each; a header word, count, record or offset that points beyond the file makes Open fail
// with a damaged-container error instead of reading out of bounds.
//
// Entry text is read as lines. CR LF, a lone LF and a lone CR each end a line (the break is not
// part of the line): packages come from many editors, and a title or TYPE line must not swallow
// the next line because its editor wrote a different break. The entry's end ends a line too:
// a last line without a break never takes in the bytes of the entry after it.
#pragma once

#include "platform/File.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gobshelf {

struct GobEntry {
    std::string Name; // bytes of the name field up to the first NUL (all 128 when none)
    std::int32_t Offset = 0;
    std::int32_t Length = 0;
    bool operator==(const GobEntry&) const = default;
};

enum class GobError {
    None,
    CannotOpen, // the file could not be opened or read
    Damaged,    // header, count or records do not fit in the file
};

class GobReader {
public:
    GobReader() = default;
    GobReader(const GobReader&) = delete;
    GobReader& operator=(const GobReader&) = delete;
    GobReader(GobReader&&) noexcept;
    GobReader& operator=(GobReader&&) noexcept;
    ~GobReader();

    // Opens the container for reading and reads its directory. False on failure; Error() and
    // ErrorText() say why, in words a player understands. Only a regular file (or a link to
    // one) is opened: opening a pipe would wait for a writer for ever.
    [[nodiscard]] bool Open(const std::string& path);
    // The same over container bytes held in memory (a fuzzer, a copy already read).
    [[nodiscard]] bool OpenMemory(std::string bytes);
    bool IsOpen() const { return file_.IsOpen() || inMemory_; }
    GobError Error() const { return error_; }
    const std::string& ErrorText() const { return errorText_; }

    // All records in directory order.
    const std::vector<GobEntry>& Entries() const { return entries_; }
    // The records handed over, for a caller that keeps the names; Entries() is empty after.
    std::vector<GobEntry> TakeEntries() { return std::exchange(entries_, {}); }
    // The first record whose name begins with prefix, letters compared without regard to case.
    std::optional<GobEntry> FindEntry(std::string_view prefix) const;

    // The line that starts at the entry's offset, ending at its break or the entry's end (empty
    // for an empty entry); nothing when the offset lies outside the file.
    [[nodiscard]] std::optional<std::string> ReadFirstLine(const GobEntry& entry);
    // The lines of the bytes from offset up to offset + length or the end of the file, whichever
    // comes first; the last line ends there, with or without a break.
    std::vector<std::string> ReadLines(const GobEntry& entry);
    std::vector<std::string> ReadLines(std::int32_t offset, std::int32_t length);

    // Up to size bytes from position on, fewer where the file ends first; the position moves
    // past them. Nothing for a position outside the file.
    std::string ReadBytes(std::int64_t position, std::size_t size);

    std::int64_t Position() const { return position_; }
    std::int64_t FileLength() const { return fileLength_; }
    void Close();

private:
    bool ReadDirectory();
    bool Fail(GobError error, std::string text);
    // Reads up to size bytes at position into out; the count actually read.
    std::size_t ReadAt(std::int64_t position, char* out, std::size_t size);
    int NextByte(); // the byte at position_ (advancing it), or EOF
    // The line at position, ending at its break or at end.
    std::optional<std::string> ReadLineAt(std::int64_t position, std::int64_t end);

    platform::ReadFile file_;
    // A window of the file that lines are read from byte by byte.
    std::string window_;
    std::int64_t windowStart_ = 0;
    bool inMemory_ = false;
    std::string memory_;
    std::int64_t fileLength_ = 0;
    std::int64_t position_ = 0;
    std::vector<GobEntry> entries_;
    GobError error_ = GobError::None;
    std::string errorText_;
};

} // namespace gobshelf
