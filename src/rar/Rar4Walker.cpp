/*
 * Walks RAR 4 blocks one after another, starting where the signature ends. For each block it
 * checks the header's size and checksum, parses file and sub-block headers into RarFileEntry
 * records and appends one RarBlock to result.Layout. WalkRar4 reads the 7 common bytes, then the
 * whole header, then moves past the header and any data the block carries. After each accepted
 * block, result.GoodUntil marks that block's end. On the first bad block it calls result.Fail and
 * returns, keeping what it has collected; it also returns after the end block or after a main
 * header that marks the headers as encrypted.
 */
#include "rar/Rar4Walker.h"

#include "platform/CalendarTime.h"
#include "rar/CrcWriter.h"
#include "rar/HeaderCursor.h"
#include "rar/Rar4Names.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace gobshelf::rar {

namespace {

using namespace rar4;

// MS-DOS date and time (local time of the creating system), read as UTC: close enough for
// an entry that carries no better time.
std::int64_t DosTimeToUnix(std::uint32_t dos) {
    std::tm tm{};
    // The year is 7 bits from bit 25, counted from 1980; adding 80 gives years since 1900 as
    // struct tm expects, so a field of 44 gives tm_year 124.
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    // Seconds are stored halved in 5 bits, so a field of 29 gives 58.
    tm.tm_sec = static_cast<int>((dos & 0x1F) * 2);
    // A zero month field gives tm_mon -1, and a zero day is no date either; both return 0 instead
    // of letting the conversion normalize them.
    if (tm.tm_mon < 0 || tm.tm_mday == 0) return 0;
    return platform::SecondsOfUtc(tm);
}

// Fields shared by file headers and new-style sub-blocks. nameOut gets the decoded name.
bool ParseFileHeader(std::string_view header, unsigned flags, RarFileEntry& entry,
                     std::uint64_t& packedSize) {
    // Starting at offset 7, the first field read is the same 32-bit value the walker already took
    // as the block's data size.
    HeaderCursor h(header, 7);
    const std::uint64_t packLow = h.Le(4);
    const std::uint64_t unpLow = h.Le(4);
    const auto host = static_cast<unsigned>(h.Le(1));
    const auto crc = static_cast<std::uint32_t>(h.Le(4));
    const auto dosTime = static_cast<std::uint32_t>(h.Le(4));
    h.Le(1); // version needed
    const auto method = static_cast<unsigned>(h.Le(1));
    const std::uint64_t nameSize = h.Le(2);
    const auto attributes = static_cast<std::uint32_t>(h.Le(4));
    std::uint64_t packHigh = 0, unpHigh = 0;
    // LargeFile adds the high 32 bits of both sizes after the attributes and before the name,
    // which shifts the name by 8 bytes.
    if (flags & LargeFile) {
        packHigh = h.Le(4);
        unpHigh = h.Le(4);
    }
    const std::string_view name = h.Bytes(nameSize);
    // The cursor is checked once after every read, so any field that runs past the header fails
    // here, before entry or packedSize is touched.
    if (!h.Ok()) return false;
    // The packed size becomes the block's data size in the walker, so the next header is found
    // after that many bytes.
    packedSize = packLow | (packHigh << 32);
    entry.UnpackedSize = unpLow | (unpHigh << 32);
    // A low half of all ones means the size is unknown; under LargeFile the high half must also be
    // all ones. For example, low 0xFFFFFFFF with high 0 under LargeFile is a known size.
    entry.SizeKnown = !(unpLow == 0xFFFFFFFFu && (!(flags & LargeFile) || unpHigh == 0xFFFFFFFFu));
    entry.Crc = crc;
    entry.ModifiedTime = DosTimeToUnix(dosTime);
    // Only when all three bits of DirectoryMask are set is the entry a folder; any partial pattern
    // counts as a file.
    entry.IsFolder = (flags & DirectoryMask) == DirectoryMask;
    // A Unix host with file-type bits 0xA000 in its mode is a symbolic link; entries from other
    // hosts are never marked as links here.
    entry.IsLink = host == kHostUnix && (attributes & 0xF000) == 0xA000;
    entry.Encrypted = flags & Password;
    entry.DependsOnPrevious = flags & SolidFile;
    entry.Stored = method == kStoreMethod;
    entry.Split = flags & (SplitBefore | SplitAfter);
    entry.Name = DecodeRar4Name(name, flags & UnicodeName);
    // Backslash separators become '/', the form the writer takes in and turns back into
    // backslashes.
    std::replace(entry.Name.begin(), entry.Name.end(), '\\', '/');
    return true;
}

// These sub-blocks belong to the archive as a whole; the walker treats any other new-style
// sub-block as a child of the block before it.
bool IsArchiveLevelService(const std::string& name) {
    return name == "CMT" || name == "RR" || name == "AV";
}

} // namespace

// Only the low 16 bits of the CRC-32 are kept; callers pass the header from its type byte on.
std::uint16_t Rar4HeaderCrc(std::string_view headerWithoutCrc) {
    return static_cast<std::uint16_t>(Crc32(headerWithoutCrc.data(), headerWithoutCrc.size()) &
                                      0xFFFF);
}

void WalkRar4(const ByteSource& source, WalkResult& result) {
    RarLayout& layout = result.Layout;
    const std::uint64_t size = source.Size();
    // Resumes at GoodUntil, which WalkArchive set just past the marker.
    std::uint64_t pos = result.GoodUntil;
    std::string header;

    while (pos < size) {
        unsigned char common[7];
        // There are fewer than 7 bytes left for the common header fields.
        if (size - pos < 7) {
            result.Fail(WalkError::Truncated, "it ends inside a header");
            return;
        }
        if (!source.ReadAt(pos, common, 7)) {
            result.Fail(WalkError::Unreadable, "it cannot be read");
            return;
        }
        // The common header is a 2-byte CRC, a type byte, 2 flag bytes and a 2-byte header size,
        // all little-endian.
        const unsigned storedCrc = common[0] | (common[1] << 8);
        const unsigned type = common[2];
        const unsigned flags = common[3] | (common[4] << 8);
        const unsigned headSize = common[5] | (common[6] << 8);
        if (headSize < 7) {
            result.Fail(WalkError::Damaged, "a header is damaged");
            return;
        }
        // Compared as headSize against size - pos so nothing overflows; for example, pos 100, size
        // 110 and headSize 13 is truncated.
        if (headSize > size - pos) {
            result.Fail(WalkError::Truncated, "it ends inside a header");
            return;
        }
        header.resize(headSize);
        if (!source.ReadAt(pos, header.data(), headSize)) {
            result.Fail(WalkError::Unreadable, "it cannot be read");
            return;
        }
        // Only these four types have their checksum verified; other block types are accepted as
        // read.
        const bool checked =
            type == MainHead || type == FileHead || type == NewSubHead || type == EndHead;
        // The checksum covers the header from byte 2 on, leaving out its own two bytes.
        if (checked && Rar4HeaderCrc(std::string_view(header).substr(2)) != storedCrc) {
            result.Fail(WalkError::Damaged, "a header does not match its checksum");
            return;
        }

        RarBlock block;
        block.Type = type;
        block.Flags = flags;
        block.Start = pos;
        block.DataStart = pos + headSize;
        std::uint64_t dataSize = 0;
        // LongBlock puts a 32-bit data size at offset 7, which a header shorter than 11 bytes
        // cannot hold.
        if (flags & LongBlock) {
            if (headSize < 11) {
                result.Fail(WalkError::Damaged, "a header is damaged");
                return;
            }
            HeaderCursor h(header, 7);
            dataSize = h.Le(4);
        }

        bool stop = false;
        switch (type) {
        case MainHead:
            block.Kind = BlockKind::Main;
            layout.ArchiveFlags = flags;
            layout.Volume = flags & MainVolume;
            layout.Locked = flags & MainLocked;
            layout.Solid = flags & MainSolid;
            // Everything after the main header is encrypted.
            if (flags & MainPassword) {
                // Nothing after this header can be parsed, so the walk ends with HeadersEncrypted
                // set and GoodUntil just past the main header.
                layout.HeadersEncrypted = true;
                stop = true;
            }
            break;
        case FileHead:
        case NewSubHead: {
            RarFileEntry entry;
            // File and new-style sub-block headers must carry LongBlock. ParseFileHeader replaces
            // dataSize with the full packed size, including its high half under LargeFile.
            if (!(flags & LongBlock) || !ParseFileHeader(header, flags, entry, dataSize)) {
                result.Fail(WalkError::Damaged, "a file header is damaged");
                return;
            }
            if (type == NewSubHead) {
                block.Kind = BlockKind::Service;
                block.ServiceName = entry.Name;
                // Child is true for any name other than CMT, RR or AV.
                block.Child = !IsArchiveLevelService(entry.Name);
                break;
            }
            block.Kind = BlockKind::File;
            // Checked here, before the entry is added, so a truncated file leaves no entry in
            // Files; other block kinds rely on the general check below.
            if (dataSize > size - block.DataStart) {
                result.Fail(WalkError::Truncated, "it ends inside the data of an entry");
                return;
            }
            // Entry and block point at each other: BlockIndex is the position this block will take
            // in Blocks, and FileIndex the position the entry takes in Files.
            entry.BlockIndex = static_cast<int>(layout.Blocks.size());
            block.FileIndex = static_cast<int>(layout.Files.size());
            // A split file marks the archive as a volume even if the main header had no volume
            // flag.
            if (entry.Split) layout.Volume = true;
            layout.Files.push_back(std::move(entry));
            break;
        }
        case OldSubHead:
            block.Kind = BlockKind::Other;
            block.Child = true; // extended attributes or streams of the file before it
            break;
        case EndHead:
            block.Kind = BlockKind::End;
            layout.HasEnd = true;
            stop = true;
            break;
        default:
            block.Kind = BlockKind::Other;
            break;
        }
        if (dataSize > size - block.DataStart) {
            result.Fail(WalkError::Truncated, "it ends inside the data of an entry");
            return;
        }
        block.End = block.DataStart + dataSize;
        layout.Blocks.push_back(std::move(block));
        // The next header starts right after this block's data.
        pos = layout.Blocks.back().End;
        result.GoodUntil = pos;
        if (stop) return;
    }
}

} // namespace gobshelf::rar
