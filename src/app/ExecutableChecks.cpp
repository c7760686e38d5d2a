#include "app/ExecutableChecks.h"

#include "platform/FsPath.h"
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

namespace gobshelf {

namespace {

using Bytes8 = std::array<unsigned char, 8>;

constexpr Bytes8 kExecutableHeader{0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00, 0x00, 0x00};
constexpr Bytes8 kJKMarkAt256{0x00, 0x00, 0x4F, 0x00, 0x04, 0x01, 0x00, 0x00};
constexpr Bytes8 kMotSMarkAt256{0x00, 0x40, 0x60, 0x00, 0xF0, 0x00, 0x00, 0x00};

constexpr std::streamoff kJKLimitCodeOffset = 169074;
constexpr std::array<unsigned char, 5> kJKLimit640{0xB8, 0x00, 0x01, 0x00, 0x00};
constexpr std::array<unsigned char, 5> kJKLimitPatched{0x00, 0x00, 0x00, 0xEB, 0x03};
constexpr std::streamoff kJKPatchByteOffset = 134;
constexpr unsigned char kJKPatch640 = 0x05;
constexpr std::streamoff kMotSLimitOffset = 1865;
constexpr unsigned char kMotSLimit640 = 0x75; // 'u'

// The N bytes at offset, or nothing when the file ends before them.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> ReadAt(std::ifstream& file, std::streamoff offset) {
    std::array<unsigned char, N> got{};
    file.clear();
    if (!file.seekg(offset)) return std::nullopt;
    if (!file.read(reinterpret_cast<char*>(got.data()), static_cast<std::streamsize>(N)))
        return std::nullopt;
    return got;
}

// Opened unbuffered, so that each read takes from the file just the bytes asked for.
bool OpenForReading(std::ifstream& file, const std::string& path) {
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(platform::FsPath(path), std::ios::binary);
    return file.is_open();
}

} // namespace

bool CheckGameExecutable(const std::string& path, GameKind game) {
    std::ifstream file;
    if (!OpenForReading(file, path)) return false;
    if (ReadAt<8>(file, 0) != kExecutableHeader) return false;
    return ReadAt<8>(file, 256) == (game == GameKind::JK ? kJKMarkAt256 : kMotSMarkAt256);
}

void DetectRaisedLimits(ShellState& shell, GameKind game, const std::string& exePath) {
    if (!platform::FileExists(exePath)) return;
    std::ifstream file;
    if (!OpenForReading(file, exePath)) return;
    bool& raised = shell.EngineLimitFlags[GameIndex(game)];
    raised = true;
    if (game == GameKind::JK) {
        const auto code = ReadAt<5>(file, kJKLimitCodeOffset);
        if (code == kJKLimit640)
            raised = false;
        else if (code == kJKLimitPatched &&
                 ReadAt<1>(file, kJKPatchByteOffset) == std::array{kJKPatch640})
            raised = false;
    } else {
        if (ReadAt<1>(file, kMotSLimitOffset) == std::array{kMotSLimit640}) raised = false;
    }
}

} // namespace gobshelf
