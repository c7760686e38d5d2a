/*
 * Tests LayOutMainWindow, which takes the window's width, height and designed rects and returns a
 * rect for each MainControl. The first test checks every control for an odd 781-pixel width, where
 * splits give half pixels. The second test uses a 40 by 30 window: sizes stop at zero while
 * positions may go negative.
 */
#include "app/MainWindowLayout.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using enum MainControl;

// Designed places as the window's design gives them; the layout keeps the sizes it does not
// set, so odd designed positions show whether a step forgot to set one.
MainWindowRects Designed() {
    // Value-initialised, so any control not set below stays all zero.
    MainWindowRects d{};
    // At returns a reference into d, so assigning through it fills the table.
    const auto set = [&](MainControl c, ControlRect r) { At(d, c) = r; };
    set(PathJK, {1, 1, 300, 24});
    set(BrowseJK, {1, 1, 28, 24});
    set(PathMotS, {1, 1, 300, 24});
    set(BrowseMotS, {1, 1, 28, 24});
    set(PathLevels, {1, 1, 300, 24});
    set(BrowseLevels, {1, 1, 28, 24});
    set(StoredPackagesLabel, {1, 1, 110, 20});
    set(PackageFilter, {1, 1, 50, 20});
    set(PackageList, {1, 1, 50, 50});
    set(LaunchMotS, {1, 1, 190, 28});
    set(LaunchJK, {1, 1, 190, 28});
    set(LevelDetails, {1, 1, 110, 28});
    set(RefreshLists, {1, 1, 90, 28});
    set(ExtractLevel, {1, 1, 90, 28});
    set(RemoveLevel, {1, 1, 90, 28});
    set(EpisodeList, {1, 99, 50, 50});
    set(InstalledEpisodesLabel, {1, 1, 150, 20});
    set(EpMax, {1, 1, 80, 20});
    set(Notes, {1, 1, 90, 28});
    set(FindGames, {1, 1, 90, 28});
    set(ModSets, {1, 1, 90, 28});
    set(ModSetLine, {1, 1, 50, 20});
    // Every x and y is 1, except EpisodeList at y 99, so an expected value of 1 would show a
    // coordinate left unset.
    return d;
}

// The name is for failure messages.
struct Expected {
    MainControl control;
    const char* name;
    ControlRect rect;
};

// Only the listed controls are compared; others go unchecked.
void ExpectRects(const MainWindowRects& got, const std::vector<Expected>& expected) {
    for (const Expected& e : expected)
        EXPECT_EQ(At(got, e.control), e.rect) << e.name;
}

// Worked sums: the two path boxes end at 759 and share 759 − 8 − 28 − 2 − 28 = 693 pixels, which
// halves to 346.5. PackageFilter starts at 8 + 110 + 4 = 122 and ends at 382.5, level with
// PackageList's right edge. EpMax and EpisodeList both end at 749.
TEST(MainWindowLayout, OddWidthGivesHalfPixelsWorkedOutByHand) {
    const MainWindowRects got = LayOutMainWindow(781, 520, Designed());
    ExpectRects(got, {
                         {PathJK, "PathJK", {8, 8, 346.5, 24}},
                         {BrowseJK, "BrowseJK", {354.5, 8, 28, 24}},
                         {PathMotS, "PathMotS", {384.5, 8, 346.5, 24}},
                         {BrowseMotS, "BrowseMotS", {731, 8, 28, 24}},
                         {PathLevels, "PathLevels", {384.5, 34, 346.5, 24}},
                         {BrowseLevels, "BrowseLevels", {731, 34, 28, 24}},
                         {StoredPackagesLabel, "StoredPackagesLabel", {8, 32, 110, 20}},
                         {PackageFilter, "PackageFilter", {122, 32, 260.5, 20}},
                         {PackageList, "PackageList", {8, 52, 374.5, 404}},
                         {LaunchMotS, "LaunchMotS", {559, 428, 190, 28}},
                         {LaunchJK, "LaunchJK", {559, 392, 190, 28}},
                         {LevelDetails, "LevelDetails", {441, 392, 110, 28}},
                         {RefreshLists, "RefreshLists", {386.5, 66, 90, 28}},
                         {ExtractLevel, "ExtractLevel", {386.5, 102, 90, 28}},
                         {RemoveLevel, "RemoveLevel", {386.5, 138, 90, 28}},
                         {EpisodeList, "EpisodeList", {480.5, 82, 268.5, 302}},
                         {InstalledEpisodesLabel, "InstalledEpisodesLabel", {480.5, 62, 150, 20}},
                         {EpMax, "EpMax", {669, 62, 80, 20}},
                         {Notes, "Notes", {386.5, 186, 90, 28}},
                         {FindGames, "FindGames", {386.5, 222, 90, 28}},
                         {ModSets, "ModSets", {386.5, 258, 90, 28}},
                         {ModSetLine, "ModSetLine", {8, 462, 741, 20}},
                     });
}

// At 40 by 30, LaunchMotS lands at x 8 − 190 = −182 and y −62, which is 28 above the 520-pixel
// case's 64-pixel bottom offset. EpMax keeps its right edge at EpisodeList's, 134 − 80 = 54.
TEST(MainWindowLayout, TinyWindowClampsSizesToZeroAndKeepsGoing) {
    const MainWindowRects got = LayOutMainWindow(40, 30, Designed());
    ExpectRects(got, {
                         {PathJK, "PathJK", {8, 8, 0, 24}},
                         {PathMotS, "PathMotS", {38, 8, 0, 24}},
                         {PackageList, "PackageList", {8, 52, 28, 0}},
                         {PackageFilter, "PackageFilter", {122, 32, 0, 20}},
                         {LaunchMotS, "LaunchMotS", {-182, -62, 190, 28}},
                         {LaunchJK, "LaunchJK", {-182, -98, 190, 28}},
                         {LevelDetails, "LevelDetails", {-300, -98, 110, 28}},
                         {EpisodeList, "EpisodeList", {134, 82, 0, 0}},
                         {EpMax, "EpMax", {54, 62, 80, 20}},
                     });
    // MainWindowRects iterates over every rect, so no size anywhere may be negative.
    for (const ControlRect& r : got) {
        EXPECT_GE(r.Width, 0);
        EXPECT_GE(r.Height, 0);
    }
}

} // namespace
} // namespace gobshelf
