// The block structure of a RAR archive (RAR 4, i.e. 1.5 to 4.x, and RAR 5) as read from its
// headers: where every block lies and what the file entries are. Adding to an archive keeps
// blocks byte for byte from this map; listing and CRC checks read the entries from it.
#pragma once

#include "rar/ByteSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gobshelf::rar {

enum class RarFormat { Rar4, Rar5 };

enum class BlockKind { Marker, Main, File, Service, Encryption, End, Other };

struct RarBlock {
    BlockKind Kind = BlockKind::Other;
    unsigned Type = 0;           // the format's own block type
    std::uint64_t Flags = 0;     // the format's own header flags
    std::uint64_t Start = 0;     // first byte of the header
    std::uint64_t DataStart = 0; // first byte after the header
    std::uint64_t End = 0;       // first byte after the data
    std::string ServiceName;     // service blocks: "CMT", "QO", "RR", ...
    // Belongs to the file entry before it (extra streams, access lists): it goes where that
    // entry goes.
    bool Child = false;
    int FileIndex = -1; // file blocks: index into RarLayout::Files
};

struct RarFileEntry {
    std::string Name; // UTF-8, '/' between folders
    std::uint64_t UnpackedSize = 0;
    bool SizeKnown = true;
    std::optional<std::uint32_t> Crc;
    std::int64_t ModifiedTime = 0; // Unix seconds, 0 when unknown
    bool IsFolder = false;
    bool IsLink = false; // symbolic or hard link, or another redirection
    bool Encrypted = false;
    // Compressed against the entries before it (solid): it cannot be read without them.
    bool DependsOnPrevious = false;
    bool Stored = false; // data kept without compression
    bool Split = false;  // continued from or in another volume
    int BlockIndex = -1;
};

struct RarLayout {
    RarFormat Format = RarFormat::Rar5;
    std::uint64_t SignatureOffset = 0; // bytes before it are a self-extracting stub
    std::vector<RarBlock> Blocks;      // every block in order, the marker/signature first
    std::vector<RarFileEntry> Files;   // file headers in order, folders and links included
    std::uint64_t ArchiveFlags = 0;    // RAR 5 main header flags, or RAR 4 main header flags
    bool HeadersEncrypted = false;
    bool Volume = false;
    bool Solid = false;
    bool Locked = false;
    bool HasEnd = false;

    bool AnyEncrypted() const;
};

enum class WalkError {
    None,
    NotRar,     // no RAR signature
    Truncated,  // a header or its data runs past the end of the file
    Damaged,    // a header does not match its checksum or cannot be parsed
    Unreadable, // the file could not be read
};

struct WalkResult {
    RarLayout Layout;
    WalkError Error = WalkError::None;
    std::string Detail; // what was wrong, for the message
    // Bytes up to here were walked successfully (the next block failed).
    std::uint64_t GoodUntil = 0;

    // Records what stopped the walk.
    void Fail(WalkError error, std::string detail) {
        Error = error;
        Detail = std::move(detail);
    }
};

// Walks the blocks of an archive. The signature may follow a self-extracting stub of up to
// kMaxStub bytes. Walking stops at the end block, at encrypted headers or at the first error;
// blocks and entries found until then are in the result.
[[nodiscard]] WalkResult WalkArchive(const ByteSource& source);

inline constexpr std::uint64_t kMaxStub = 4u << 20;

} // namespace gobshelf::rar
