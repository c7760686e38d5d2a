/*
 * Tells the games' CD programs and Windows programs from other files by reading a few bytes at
 * fixed offsets. Each check opens the file unbuffered through OpenExecutable and reads through
 * ReadBytesAt, which gives nothing when the file is too short. Comparing nothing with an expected
 * array is unequal, so a short file simply fails the check.
 */
#include "installs/CdExecutable.h"

#include "platform/FsPath.h"

#include <cstdint>

namespace gobshelf {

namespace {

using Bytes8 = std::array<unsigned char, 8>;

constexpr Bytes8 kExecutableHeader{0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00, 0x00, 0x00};
// The bytes expected at offset 256 of each game's CD program; CheckGameExecutable picks one array
// by GameKind.
constexpr Bytes8 kJKMarkAt256{0x00, 0x00, 0x4F, 0x00, 0x04, 0x01, 0x00, 0x00};
constexpr Bytes8 kMotSMarkAt256{0x00, 0x40, 0x60, 0x00, 0xF0, 0x00, 0x00, 0x00};

constexpr std::streamoff kPeOffsetField = 0x3C;
// The PE header lies within the first pages of every real program; a larger offset is taken
// as a damaged or foreign file.
constexpr std::uint32_t kLargestPeOffset = 1u << 20;

} // namespace

std::ifstream OpenExecutable(const std::string& path) {
    std::ifstream file;
    // The buffer is set before open, so each read fetches only the bytes it asks for.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(platform::FsPath(path), std::ios::binary);
    return file;
}

bool CheckGameExecutable(const std::string& path, GameKind game) {
    std::ifstream file = OpenExecutable(path);
    if (!file.is_open()) return false;
    if (ReadBytesAt<8>(file, 0) != kExecutableHeader) return false;
    // Only the array chosen for the given game is compared, so the other game's CD program does
    // not match.
    return ReadBytesAt<8>(file, 256) == (game == GameKind::JK ? kJKMarkAt256 : kMotSMarkAt256);
}

bool IsWindowsProgram(const std::string& path) {
    std::ifstream file = OpenExecutable(path);
    if (!file.is_open()) return false;
    const auto mz = ReadBytesAt<2>(file, 0);
    if (!mz || (*mz)[0] != 'M' || (*mz)[1] != 'Z') return false;
    const auto field = ReadBytesAt<4>(file, kPeOffsetField);
    if (!field) return false;
    // The PE offset field is little-endian: the bytes 80 00 00 00 give 0x80.
    const std::uint32_t offset = std::uint32_t{(*field)[0]} | std::uint32_t{(*field)[1]} << 8 |
                                 std::uint32_t{(*field)[2]} << 16 |
                                 std::uint32_t{(*field)[3]} << 24;
    // An offset below 0x40 would point back into the header that holds this very field, which ends
    // at 0x40.
    if (offset < 0x40 || offset > kLargestPeOffset) return false;
    return ReadBytesAt<4>(file, offset) == std::array<unsigned char, 4>{'P', 'E', 0, 0};
}

} // namespace gobshelf
