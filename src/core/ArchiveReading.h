// Reading archives of other programs' making (downloads as .zip, .7z or .rar, and the stored
// archives themselves) entry by entry: the core sees entries and bytes, never the library that
// reads them. The programs hand a reader to the core through ShellState::Archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gobshelf {

enum class ArchiveEntryType {
    File,
    Folder,
    Link,  // a symbolic or hard link: never followed, never written
    Other, // a device, a pipe or anything else that is not a file
};

struct ArchiveEntry {
    // UTF-8, parts separated by '/', exactly as the archive names the entry (".." and leading
    // separators included: the caller decides what it makes of them). A name that is not valid
    // UTF-8 is read as code page 437, a ZIP file's own default.
    std::string Name;
    std::uint64_t Size = 0;
    bool SizeKnown = false;
    ArchiveEntryType Type = ArchiveEntryType::File;
    bool Encrypted = false; // its data (or its name) is password-protected
};

// What List found: the entries up to where reading stopped, and why it stopped early (in a
// player's words; empty when the whole archive was read).
struct ArchiveContents {
    std::vector<ArchiveEntry> Entries;
    std::string Error;
};

// Receives the entries of one Read, in archive order.
class ArchiveSink {
public:
    virtual ~ArchiveSink() = default;
    // index counts every entry from 0, as List numbers them. False skips the entry's data.
    virtual bool Begin(std::size_t index, const ArchiveEntry& entry) = 0;
    // A piece of the entry's data; false stops the whole read (the sink says why itself).
    virtual bool Data(const void* data, std::size_t size) = 0;
    // After the entry's last piece; false stops the whole read.
    virtual bool End() = 0;
};

class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // Every entry's header, no data read.
    virtual ArchiveContents List(const std::string& path) const = 0;
    // Reads the archive from the start, handing entries and data to sink. Empty when the whole
    // archive was read, else why not (a player's words; empty too when the sink stopped it).
    virtual std::string Read(const std::string& path, ArchiveSink& sink) const = 0;
};

} // namespace gobshelf
