// The RAR 4 part of WalkArchive (the format of RAR 1.5 to 4.x), and the RAR 4 constants the
// writer shares with it.
#pragma once

#include "rar/RarLayout.h"

#include <string_view>

namespace gobshelf::rar {

namespace rar4 {
inline constexpr std::string_view kMarker{"Rar!\x1A\x07\x00", 7};

inline constexpr unsigned MainHead = 0x73;
inline constexpr unsigned FileHead = 0x74;
inline constexpr unsigned CommentHead = 0x75;
inline constexpr unsigned AvHead = 0x76;
inline constexpr unsigned OldSubHead = 0x77;
inline constexpr unsigned ProtectHead = 0x78;
inline constexpr unsigned SignHead = 0x79;
inline constexpr unsigned NewSubHead = 0x7A;
inline constexpr unsigned EndHead = 0x7B;

inline constexpr unsigned MainVolume = 0x0001;
inline constexpr unsigned MainLocked = 0x0004;
inline constexpr unsigned MainSolid = 0x0008;
inline constexpr unsigned MainAuthenticity = 0x0020;
inline constexpr unsigned MainRecovery = 0x0040;
inline constexpr unsigned MainPassword = 0x0080;

inline constexpr unsigned SplitBefore = 0x0001;
inline constexpr unsigned SplitAfter = 0x0002;
inline constexpr unsigned Password = 0x0004;
inline constexpr unsigned SolidFile = 0x0010;
inline constexpr unsigned DirectoryMask = 0x00E0;
inline constexpr unsigned LargeFile = 0x0100;
inline constexpr unsigned UnicodeName = 0x0200;
inline constexpr unsigned LongBlock = 0x8000; // a 32-bit data size follows the 7 common bytes

inline constexpr unsigned kStoreMethod = 0x30;
inline constexpr unsigned kHostWin32 = 2;
inline constexpr unsigned kHostUnix = 3;
} // namespace rar4

void WalkRar4(const ByteSource& source, WalkResult& result);

// The 16-bit header checksum: the low half of the CRC-32 of the header after the checksum.
std::uint16_t Rar4HeaderCrc(std::string_view headerWithoutCrc);

} // namespace gobshelf::rar
