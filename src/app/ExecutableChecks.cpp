/*
 * Sets a game's entry in EngineLimitFlags from a few bytes at fixed offsets in its executable.
 * DetectRaisedLimits first marks the game as raised and clears that mark only when the bytes read
 * equal one of the listed patterns. A missing or unopenable file returns before the flag is
 * touched.
 */
#include "app/ExecutableChecks.h"

#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

namespace gobshelf {

namespace {

constexpr std::streamoff kJKLimitCodeOffset = 169074;
constexpr std::array<unsigned char, 5> kJKLimit640{0xB8, 0x00, 0x01, 0x00, 0x00};
constexpr std::array<unsigned char, 5> kJKLimitPatched{0x00, 0x00, 0x00, 0xEB, 0x03};
constexpr std::streamoff kJKPatchByteOffset = 134;
constexpr unsigned char kJKPatch640 = 0x05;
constexpr std::streamoff kMotSLimitOffset = 1865;
constexpr unsigned char kMotSLimit640 = 0x75; // 'u'

} // namespace

void DetectRaisedLimits(ShellState& shell, GameKind game, const std::string& exePath) {
    if (!platform::FileExists(exePath)) return;
    std::ifstream file = OpenExecutable(exePath);
    if (!file.is_open()) return;
    bool& raised = shell.EngineLimitFlags[GameIndex(game)];
    // Raised is the default, so bytes that match none of the patterns below keep the mark.
    raised = true;
    if (game == GameKind::JK) {
        const auto code = ReadBytesAt<5>(file, kJKLimitCodeOffset);
        if (code == kJKLimit640)
            raised = false;
        else if (code == kJKLimitPatched &&
                 ReadBytesAt<1>(file, kJKPatchByteOffset) == std::array{kJKPatch640})
            raised = false;
    } else {
        if (ReadBytesAt<1>(file, kMotSLimitOffset) == std::array{kMotSLimit640}) raised = false;
    }
}

} // namespace gobshelf
