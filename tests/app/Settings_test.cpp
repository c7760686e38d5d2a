/*
 * Tests the settings file. Its name comes from a checksum of identity texts. Its content is three
 * path lines followed by eight bytes holding the main and details window placements, each
 * coordinate scaled from screen pixels to 0..255. FormatSettings and ParseSettings convert between
 * values and bytes, and PlacementToByte and PlacementFromByte do the scaling. WriteSettings and
 * ReadSettings move AppState through the file under DataFolder.
 */
#include "app/Settings.h"
#include "platform/Platform.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::ReadFileBytes;
using support::TempDir;

// Every placement number below is worked against this screen: x and width scale by 1600, y and
// height by 900.
constexpr ScreenSize kScreen{1600, 900};

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(SettingsName, ChecksumCountsTheFirstCharacterTwice) {
    // "abc" counts 97 twice, plus 98 and 99, which gives 391.
    EXPECT_EQ(IdentityChecksum("abc"), 391);
    EXPECT_EQ(IdentityChecksum(""), 0);
    // Codes are 0 to 255, not signed chars.
    EXPECT_EQ(IdentityChecksum("\xE9"), 2 * 0xE9);
}

TEST(SettingsName, IdentityTextTrimsTheLastTwoTextsOnly) {
    AppState state;
    state.DataFolder = "/opt/gob";
    // Only the last two texts are trimmed, so " a" keeps its space and the identity is " abc". The
    // checksum counts that leading space twice, and the sum 358 becomes both the suffix and the
    // file's extension.
    ComputeSettingsIdentity(state, {" a", "  b ", " c  "});
    EXPECT_EQ(state.IdentityText, " abc");
    EXPECT_EQ(state.IdentityChecksum, 32 + 32 + 97 + 98 + 99);
    EXPECT_EQ(state.SettingsSuffix, "358");
    EXPECT_EQ(SettingsFilePath(state),
              "/opt/gob" + std::string(1, platform::Separator()) + "config.358");
}

TEST(SettingsBytes, PlacementExampleOnA1600By900Screen) {
    SettingsValues values;
    values.MainPlacement = {100, 50, 800, 600};
    const std::string bytes = FormatSettings(values, kScreen);
    // Each value is scaled by 256 over the screen side and rounded. 100 of 1600 gives 16, 50 of
    // 900 gives 14.2 and so 14, 800 gives 128, and 600 of 900 gives 170.7 and so 171.
    EXPECT_EQ(bytes, "\r\n\r\n\r\n" + Bytes({16, 14, 128, 171, 0, 0, 0, 0}));

    SettingsValues back;
    ParseSettings(bytes, kScreen, back);
    // Reading back scales by the screen side over 256, so 14 gives 49.2 and so 49, and 171 gives
    // 601.2 and so 601.
    EXPECT_EQ(back.MainPlacement, (Placement{100, 49, 800, 601}));
    // The details window was never placed: -1 is stored as 0 and comes back as 0.
    EXPECT_EQ(back.DetailsPlacement, (Placement{0, 0, 0, 0}));
}

TEST(SettingsBytes, ScalingRoundsHalvesToEvenAndClampsToAByte) {
    struct Case {
        std::int32_t value, screen;
        int byte;
    } cases[] = {
        {1, 512, 0},       // 0.5 -> 0
        {3, 512, 2},       // 1.5 -> 2
        {-1, 1600, 0},     // -0.16 -> 0
        {1700, 1600, 16},  // remainder 100
        {1599, 1600, 255}, // 255.84 would round to 256: kept at the far edge
        {-8, 1600, 0},     // partly beyond the left edge: -1.28 would round to -1
        {-1, 400, 0},      // unset on a small screen: -0.64 would round to -1
        {-1700, 1600, 0},  // remainder -100
        {100, 0, 0},       // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementToByte(c.value, c.screen), c.byte) << c.value << " on " << c.screen;

    // Halves round to even here too: 195 on 128 is 97.5 and gives 98, 214 on 960 is 802.5 and
    // gives 802, and 255 on 1600 is 1593.75 and gives 1594.
    EXPECT_EQ(PlacementFromByte(195, 128), 98);  // 97.5
    EXPECT_EQ(PlacementFromByte(214, 960), 802); // 802.5
    EXPECT_EQ(PlacementFromByte(255, 1600), 1594);
    EXPECT_EQ(PlacementFromByte(7, 0), 0);
}

TEST(SettingsBytes, ShortFilesLeaveWhatTheyDoNotReach) {
    struct Case {
        const char* name;
        std::string bytes;
        SettingsValues expected;
    } cases[] = {
        {"empty", "", {}},
        {"two lines",
         "C:\\JK\\JK.EXE\r\nC:\\MotS\\JKM.EXE\r\n",
         {"C:\\JK\\JK.EXE", "C:\\MotS\\JKM.EXE", "", {}, {}}},
        {"three lines, no bytes", "a\r\nb\r\nc\r\n", {"a", "b", "c", {}, {}}},
        {"last line without line end", "a\r\n\r\nc", {"a", "", "c", {}, {}}},
        {"lone CR ends a line, lone LF does not", "a\rb\nc\r\nd\r\n", {"a", "b\nc", "d", {}, {}}},
        {"three placement bytes",
         "a\r\nb\r\nc\r\n" + Bytes({16, 14, 128}),
         {"a", "b", "c", {100, 49, 800, -1}, {}}},
        {"every byte, then more",
         "\r\n\r\n\r\n" + Bytes({0, 0, 128, 128, 16, 14, 0, 255, 9}),
         {"", "", "", {0, 0, 800, 450}, {100, 49, 0, 896}}},
    };
    // In the longest case, bytes are read as x, y, width and height for the main window, then the
    // same for the details window. 128 as a height on 900 gives 450, 255 gives 896, and the ninth
    // byte is ignored.
    for (const Case& c : cases) {
        SettingsValues got;
        ParseSettings(c.bytes, kScreen, got);
        EXPECT_EQ(got.JKExePath, c.expected.JKExePath) << c.name;
        EXPECT_EQ(got.MotSExePath, c.expected.MotSExePath) << c.name;
        EXPECT_EQ(got.LevelsFolder, c.expected.LevelsFolder) << c.name;
        EXPECT_EQ(got.MainPlacement, c.expected.MainPlacement) << c.name;
        EXPECT_EQ(got.DetailsPlacement, c.expected.DetailsPlacement) << c.name;
    }
}

TEST(SettingsFile, WritesAndReadsTheFileInDataFolder) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Path();
    state.SettingsSuffix = "391";
    state.JKExePath = "C:\\Games\\Jedi Knight\\JK.EXE";
    state.MotSExePath = "/no/such/JKM.EXE"; // written as held, even when it does not exist
    state.LevelsFolder = "";
    state.MainPlacement = {100, 50, 800, 600};
    // Each field is clamped to a byte: 1599 gives 255, -8 gives 0 and 899 gives 255. They read
    // back as 1594, 0, 0 and 896.
    state.DetailsPlacement = {1599, -8, 0, 899};
    dir.WriteFile("config.391", "an older and longer file that must be replaced entirely\r\n");

    ASSERT_TRUE(WriteSettings(state, kScreen));
    EXPECT_EQ(ReadFileBytes(dir.Join("config.391")),
              "C:\\Games\\Jedi Knight\\JK.EXE\r\n/no/such/JKM.EXE\r\n\r\n" +
                  Bytes({16, 14, 128, 171, 255, 0, 0, 255}));

    AppState back;
    back.DataFolder = dir.Path();
    back.SettingsSuffix = "391";
    ReadSettings(back, kScreen);
    EXPECT_EQ(back.JKExePath, state.JKExePath);
    EXPECT_EQ(back.MotSExePath, state.MotSExePath);
    EXPECT_EQ(back.LevelsFolder, "");
    EXPECT_EQ(back.MainPlacement, (Placement{100, 49, 800, 601}));
    EXPECT_EQ(back.DetailsPlacement, (Placement{1594, 0, 0, 896}));
}

TEST(SettingsFile, FailedWriteSaysWhy) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Join("missing-folder");
    state.SettingsSuffix = "1";
    std::string error;
    EXPECT_FALSE(WriteSettings(state, kScreen, &error));
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;

    state.DataFolder.clear();
    error.clear();
    EXPECT_FALSE(WriteSettings(state, kScreen, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace gobshelf
