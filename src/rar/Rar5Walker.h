// The RAR 5 part of WalkArchive, and the RAR 5 constants the writer shares with it.
#pragma once

#include "rar/RarLayout.h"

#include <string_view>

namespace gobshelf::rar {

namespace rar5 {
// Eight bytes; the seventh byte, 0x01, is what tells it apart from the 7-byte RAR 4 marker.
inline constexpr std::string_view kSignature{"Rar!\x1A\x07\x01\x00", 8};

// Header types, read as the first vint after the header size.
inline constexpr unsigned Main = 1;
inline constexpr unsigned File = 2;
inline constexpr unsigned Service = 3;
inline constexpr unsigned Encryption = 4;
inline constexpr unsigned EndOfArchive = 5;

// Flags common to every header; the first two decide whether an extra size and a data size follow
// the flags.
inline constexpr std::uint64_t HasExtra = 0x01;
inline constexpr std::uint64_t HasData = 0x02;
inline constexpr std::uint64_t SkipIfUnknown = 0x04;
inline constexpr std::uint64_t SplitBefore = 0x08;
inline constexpr std::uint64_t SplitAfter = 0x10;
inline constexpr std::uint64_t ChildBlock = 0x20;

// Archive flags held in the main header.
inline constexpr std::uint64_t ArchiveVolume = 0x01;
inline constexpr std::uint64_t ArchiveVolumeNumber = 0x02;
inline constexpr std::uint64_t ArchiveSolid = 0x04;
inline constexpr std::uint64_t ArchiveRecovery = 0x08;
inline constexpr std::uint64_t ArchiveLocked = 0x10;

// Per-entry flags in file and service headers; HasTime and HasCrc each add a 4-byte field.
inline constexpr std::uint64_t Directory = 0x01;
inline constexpr std::uint64_t HasTime = 0x02;
inline constexpr std::uint64_t HasCrc = 0x04;
inline constexpr std::uint64_t UnknownSize = 0x08;

// Types of records in a file header's extra area.
inline constexpr std::uint64_t ExtraLocator = 1;
inline constexpr std::uint64_t ExtraEncryption = 1;
inline constexpr std::uint64_t ExtraRedirection = 5;

// Headers are small; a larger size is damage.
inline constexpr std::uint64_t kMaxHeaderSize = 2u << 20;
} // namespace rar5

// Continues from result.GoodUntil, which must be the end of the signature, and adds blocks to
// result.Layout.
void WalkRar5(const ByteSource& source, WalkResult& result);

} // namespace gobshelf::rar
