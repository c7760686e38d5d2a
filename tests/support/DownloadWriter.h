// Test-only writers of downloads as other programs make them: ZIP files byte by byte (so a
// test can set any flag, name or attribute a real one may carry) and 7z files through
// libarchive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gobshelf::support {

struct ZipEntry {
    std::string Name; // the raw bytes stored as the name
    std::string Data; // stored uncompressed
    bool Utf8Flag = false;
    bool Encrypted = false; // the entry claims traditional PKWARE encryption
    bool Symlink = false;   // a Unix symbolic link whose target is Data
    // The unpacked size the headers claim, in a Zip64 field, instead of Data's.
    std::optional<std::uint64_t> ClaimedSize = std::nullopt;
};

// A whole ZIP file with the entries stored, a central directory and its end record.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

struct PlainEntry {
    std::string Name; // UTF-8
    std::string Data;
};

// A 7z file with the entries, LZMA-compressed where compressed is true (stored otherwise).
std::string SevenZipBytes(const std::vector<PlainEntry>& entries, bool compressed);

} // namespace gobshelf::support
