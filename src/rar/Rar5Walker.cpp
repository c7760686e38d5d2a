/*
 * Walks RAR 5 blocks from the end of the signature. Each header's vint size is bounded, its CRC-32
 * (taken over the size and the header) is checked, and the header is split into fields and an
 * extra area. File and service headers go through ParseFileFields, whose RarFileEntry records land
 * in result.Layout alongside one RarBlock per block. GoodUntil moves to the end of each accepted
 * block; the first failure calls result.Fail and returns. An encryption header or the end block
 * stops the walk.
 */
#include "rar/Rar5Walker.h"

#include "rar/CrcWriter.h"
#include "rar/HeaderCursor.h"

#include <algorithm>
#include <string>

namespace gobshelf::rar {

namespace {

using namespace rar5;

// Reads the fields shared by file and service headers. False when they do not fit.
bool ParseFileFields(HeaderCursor& h, std::string_view extra, RarFileEntry& entry) {
    // Fields are read in header order; conditional fields are read only when their file flag is
    // set, so a missing flag shifts every later field.
    const std::uint64_t fileFlags = h.Vint();
    entry.UnpackedSize = h.Vint();
    h.Vint(); // attributes
    if (fileFlags & HasTime) entry.ModifiedTime = static_cast<std::int64_t>(h.Le(4));
    if (fileFlags & HasCrc) entry.Crc = static_cast<std::uint32_t>(h.Le(4));
    const std::uint64_t compression = h.Vint();
    h.Vint(); // host system
    const std::uint64_t nameLength = h.Vint();
    // The name is taken as UTF-8 bytes with no separator conversion.
    entry.Name = std::string(h.Bytes(nameLength));
    // All reads are checked together here; a field that overruns the header fails the whole entry.
    if (!h.Ok()) return false;
    entry.IsFolder = fileFlags & Directory;
    entry.SizeKnown = !(fileFlags & UnknownSize);
    // Bits 7 to 9 of the compression info hold the method, and 0 means stored; bit 0x40 marks a
    // solid entry that needs the one before it.
    entry.Stored = ((compression >> 7) & 7) == 0;
    entry.DependsOnPrevious = compression & 0x40;

    // The extra area is a sequence of records, each a vint size followed by that many bytes, which
    // start with the record type.
    HeaderCursor e(extra);
    while (e.Remaining()) {
        const std::uint64_t size = e.Vint();
        // A zero size or a size past the area's end fails the entry, so the loop always advances
        // and never reads past the extra area.
        if (!e.Ok() || size == 0 || size > e.Remaining()) return false;
        HeaderCursor record(e.Bytes(size));
        const std::uint64_t type = record.Vint();
        if (!record.Ok()) return false;
        // Only the type is looked at; the rest of each record is skipped.
        if (type == ExtraEncryption) entry.Encrypted = true;
        if (type == ExtraRedirection) entry.IsLink = true;
    }
    return true;
}

} // namespace

void WalkRar5(const ByteSource& source, WalkResult& result) {
    RarLayout& layout = result.Layout;
    const std::uint64_t size = source.Size();
    // Resumes at GoodUntil, which WalkArchive set just past the 8-byte signature.
    std::uint64_t pos = result.GoodUntil;
    std::string header;

    while (pos < size) {
        // CRC (4 bytes), then the header size as a vint of at most 3 bytes.
        unsigned char start[7];
        // Reads up to 7 bytes, enough for the CRC and a 3-byte size, but fewer near the end of the
        // source.
        const std::size_t startLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(7, size - pos));
        // At least the 4-byte CRC and one size byte are needed.
        if (startLength < 5) {
            result.Fail(WalkError::Truncated, "it ends inside a header");
            return;
        }
        if (!source.ReadAt(pos, start, startLength)) {
            result.Fail(WalkError::Unreadable, "it cannot be read");
            return;
        }
        const std::string_view startView(reinterpret_cast<const char*>(start), startLength);
        HeaderCursor s(startView);
        const auto storedCrc = static_cast<std::uint32_t>(s.Le(4));
        const std::uint64_t headerSize = s.Vint();
        // sizeLength is how many bytes the size vint took, read from the cursor's position after
        // the CRC.
        const std::size_t sizeLength = s.Pos() - 4;
        // A longer size vint, a zero size or one above kMaxHeaderSize is treated as damage rather
        // than read.
        if (!s.Ok() || sizeLength > 3 || headerSize == 0 || headerSize > kMaxHeaderSize) {
            result.Fail(WalkError::Damaged, "a header is damaged");
            return;
        }
        // headerSize counts the bytes after the size vint; for example, headerSize 30 with a
        // 1-byte vint gives headerStart pos + 5 and data from pos + 35.
        const std::uint64_t headerStart = pos + 4 + sizeLength;
        if (headerSize > size - headerStart) {
            result.Fail(WalkError::Truncated, "it ends inside a header");
            return;
        }
        // The buffer starts with the size vint because the CRC covers it along with the header.
        header.resize(sizeLength + static_cast<std::size_t>(headerSize));
        if (!source.ReadAt(pos + 4, header.data(), header.size())) {
            result.Fail(WalkError::Unreadable, "it cannot be read");
            return;
        }
        if (Crc32(header.data(), header.size()) != storedCrc) {
            result.Fail(WalkError::Damaged, "a header does not match its checksum");
            return;
        }

        // Parsing starts past the size vint, with the type first.
        HeaderCursor h(header, sizeLength);
        const std::uint64_t type = h.Vint();
        const std::uint64_t flags = h.Vint();
        // Extra size and data size are present only when their header flags are set, and in that
        // order.
        const std::uint64_t extraSize = (flags & HasExtra) ? h.Vint() : 0;
        const std::uint64_t dataSize = (flags & HasData) ? h.Vint() : 0;
        // The extra area must fit within what is left of the header.
        if (!h.Ok() || extraSize > h.Remaining()) {
            result.Fail(WalkError::Damaged, "a header is damaged");
            return;
        }
        // The extra area is the tail of the header; fields ends where it begins, so file parsing
        // cannot read into it.
        const std::size_t fieldsEnd = header.size() - static_cast<std::size_t>(extraSize);
        const std::string_view fields(header.data(), fieldsEnd);
        const std::string_view extra = std::string_view(header).substr(fieldsEnd);
        const std::uint64_t dataStart = headerStart + headerSize;
        // Compared against size - dataStart so the check cannot overflow.
        if (dataSize > size - dataStart) {
            result.Fail(WalkError::Truncated, "it ends inside the data of an entry");
            return;
        }

        RarBlock block;
        // Types above 32 bits are clamped to fit the unsigned field.
        block.Type = static_cast<unsigned>(std::min<std::uint64_t>(type, 0xFFFFFFFFu));
        block.Flags = flags;
        block.Start = pos;
        block.DataStart = dataStart;
        block.End = dataStart + dataSize;
        // A split flag on any block marks the archive as a volume.
        if (flags & (SplitBefore | SplitAfter)) layout.Volume = true;

        // f resumes just after the common fields, in a view that excludes the extra area.
        HeaderCursor f(fields, h.Pos());
        bool stop = false;
        switch (type) {
        case Main: {
            block.Kind = BlockKind::Main;
            layout.ArchiveFlags = f.Vint();
            // The volume number field is present only with this flag; its value is skipped.
            if (layout.ArchiveFlags & ArchiveVolumeNumber) f.Vint();
            if (!f.Ok()) {
                result.Fail(WalkError::Damaged, "the main header is damaged");
                return;
            }
            // Keeps a volume already seen from split flags, even if the main header lacks the
            // volume flag.
            layout.Volume = layout.Volume || (layout.ArchiveFlags & ArchiveVolume);
            layout.Solid = layout.ArchiveFlags & ArchiveSolid;
            layout.Locked = layout.ArchiveFlags & ArchiveLocked;
            break;
        }
        case File:
        case Service: {
            RarFileEntry entry;
            if (!ParseFileFields(f, extra, entry)) {
                result.Fail(WalkError::Damaged, "a file header is damaged");
                return;
            }
            if (type == Service) {
                block.Kind = BlockKind::Service;
                block.ServiceName = entry.Name;
                // Unlike RAR 4, a service block's parent link comes from its own header flag
                // rather than from its name.
                block.Child = flags & ChildBlock;
                break;
            }
            block.Kind = BlockKind::File;
            // Split comes from the block's header flags, which ParseFileFields never sees.
            entry.Split = flags & (SplitBefore | SplitAfter);
            entry.BlockIndex = static_cast<int>(layout.Blocks.size());
            block.FileIndex = static_cast<int>(layout.Files.size());
            layout.Files.push_back(std::move(entry));
            break;
        }
        case Encryption:
            // Headers past this block are encrypted and cannot be parsed, so the walk stops with
            // HeadersEncrypted set.
            block.Kind = BlockKind::Encryption;
            layout.HeadersEncrypted = true;
            stop = true;
            break;
        case EndOfArchive:
            block.Kind = BlockKind::End;
            layout.HasEnd = true;
            stop = true;
            break;
        default:
            block.Kind = BlockKind::Other;
            break;
        }
        layout.Blocks.push_back(std::move(block));
        pos = layout.Blocks.back().End;
        result.GoodUntil = pos;
        if (stop) return;
    }
}

} // namespace gobshelf::rar
