/*
 * Tests that CheckGameExecutable accepts a file only for the game whose byte groups it holds, and
 * that DetectRaisedLimits sets only the examined game's entry in EngineLimitFlags from bytes at
 * fixed offsets. Each table case builds a fake file with FakeExe and writes it over the same name
 * "exe" before checking it. The case name is streamed into each failure, so the failing row can be
 * found.
 */
#include "app/ExecutableChecks.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace gobshelf {
namespace {

using support::TempDir;

using Patch = std::pair<std::size_t, std::string>; // offset, bytes

// Byte groups the checks compare against; the tests only place them at the offsets the cases use.
const std::string kHeader("\x4D\x5A\x90\x00\x03\x00\x00\x00", 8);
const std::string kJKAt256("\x00\x00\x4F\x00\x04\x01\x00\x00", 8);
const std::string kMotSAt256("\x00\x40\x60\x00\xF0\x00\x00\x00", 8);
const std::string kJKLimit640("\xB8\x00\x01\x00\x00", 5);
const std::string kJKLimitPatched("\x00\x00\x00\xEB\x03", 5);
// Just long enough for a 5-byte group at 169074; the "too short" case is one byte less, so its
// last byte is cut off.
constexpr std::size_t kJKSize = 169074 + 5;

// A file of `size` bytes of 0xCC with the patches written over it.
std::string FakeExe(std::size_t size, const std::vector<Patch>& patches) {
    // The filler 0xCC occurs in none of the groups above, so an unpatched region never matches by
    // chance.
    std::string bytes(size, '\xCC');
    // Later patches overwrite earlier ones, and each patch must end within size; otherwise replace
    // would lengthen the string, or throw when the offset lies past the end.
    for (const auto& [offset, data] : patches)
        bytes.replace(offset, data.size(), data);
    return bytes;
}

// JK bytes are tried as MotS and MotS bytes as JK, and both are refused. A 263-byte file holds
// only seven bytes of the group at 256 and is refused, as is an empty file.
TEST(CheckGameExecutable, ComparesBothByteGroupsOfTheGame) {
    struct Case {
        const char* name;
        std::string bytes;
        GameKind game;
        bool accepted;
    } cases[] = {
        {"JK.EXE", FakeExe(300, {{0, kHeader}, {256, kJKAt256}}), GameKind::JK, true},
        {"JK.EXE as JKM.EXE", FakeExe(300, {{0, kHeader}, {256, kJKAt256}}), GameKind::MotS, false},
        {"JKM.EXE", FakeExe(264, {{0, kHeader}, {256, kMotSAt256}}), GameKind::MotS, true},
        {"JKM.EXE as JK.EXE", FakeExe(264, {{0, kHeader}, {256, kMotSAt256}}), GameKind::JK, false},
        {"another program", FakeExe(300, {{0, kHeader}}), GameKind::JK, false},
        {"header differs", FakeExe(300, {{0, "MZ\x91"}, {256, kJKAt256}}), GameKind::JK, false},
        {"one byte short", FakeExe(263, {{0, kHeader}, {256, kJKAt256.substr(0, 7)}}), GameKind::JK,
         false},
        {"empty", "", GameKind::JK, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile("exe", c.bytes);
        EXPECT_EQ(CheckGameExecutable(path, c.game), c.accepted) << c.name;
    }
    // A path with no file behind it is refused.
    EXPECT_FALSE(CheckGameExecutable(dir.Join("missing.exe"), GameKind::JK));
}

// For JK, only the 640 group at 169074, or the patched group there with 0x05 at 134, counts as not
// raised. For MotS, only 'u' at 1865 does; a 1865-byte file has no byte 1865.
TEST(DetectRaisedLimits, DecidesFromTheGamesBytes) {
    struct Case {
        const char* name;
        GameKind game;
        std::string bytes;
        bool raised;
    } cases[] = {
        {"JK 640", GameKind::JK, FakeExe(kJKSize, {{169074, kJKLimit640}}), false},
        {"JK patched, 05 at 134", GameKind::JK,
         FakeExe(kJKSize, {{169074, kJKLimitPatched}, {134, "\x05"}}), false},
        {"JK patched, 06 at 134", GameKind::JK,
         FakeExe(kJKSize, {{169074, kJKLimitPatched}, {134, "\x06"}}), true},
        {"JK, 05 at 134 without the patch", GameKind::JK, FakeExe(kJKSize, {{134, "\x05"}}), true},
        {"JK other bytes", GameKind::JK, FakeExe(kJKSize, {}), true},
        {"JK too short for the 5 bytes", GameKind::JK,
         FakeExe(kJKSize - 1, {{169074, kJKLimit640.substr(0, 4)}}), true},
        {"MotS 640", GameKind::MotS, FakeExe(2000, {{1865, "u"}}), false},
        {"MotS other byte", GameKind::MotS, FakeExe(2000, {{1865, "v"}}), true},
        {"MotS too short", GameKind::MotS, FakeExe(1865, {}), true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile("exe", c.bytes);
        // Each case starts once with both flags false and once with both true, so the result
        // cannot be the old value, and the other game's flag must stay unchanged.
        for (const bool before : {false, true}) {
            AppState state;
            state.EngineLimitFlags = {before, before};
            DetectRaisedLimits(state, c.game, path);
            EXPECT_EQ(state.EngineLimitFlags[GameIndex(c.game)], c.raised) << c.name;
            const GameKind other = c.game == GameKind::JK ? GameKind::MotS : GameKind::JK;
            EXPECT_EQ(state.EngineLimitFlags[GameIndex(other)], before) << c.name;
        }
    }
}

TEST(DetectRaisedLimits, LeavesTheFlagWhenThereIsNoFile) {
    TempDir dir;
    // An empty path, a missing file and a folder each leave both flags at the {true, false} they
    // started with.
    for (const std::string& path : {std::string(), dir.Join("JK.EXE"), dir.Path()}) {
        AppState state;
        state.EngineLimitFlags = {true, false};
        DetectRaisedLimits(state, GameKind::JK, path);
        DetectRaisedLimits(state, GameKind::MotS, path);
        EXPECT_EQ(state.EngineLimitFlags, (std::array<bool, 2>{true, false})) << path;
    }
}

} // namespace
} // namespace gobshelf
