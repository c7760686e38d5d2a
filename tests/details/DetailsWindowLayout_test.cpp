/*
 * Tests the layout helpers of the details window: placing controls from the window size and their
 * designed rectangles, the state of the play-one-level button from the number of levels shown, and
 * stacking the level texts from a scroll position.
 */
#include "details/DetailsWindowLayout.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using enum DetailsControl;

TEST(DetailsWindowLayout, PlacesTheControlsFromTheWindowSize) {
    DetailsWindowRects designed{};
    At(designed, EpisodeLevelsList) = {8, 60, 100, 100};
    At(designed, RaiseThingLimit) = {8, 0, 100, 20};
    At(designed, CogstringsUNI) = {0, 80, 10, 10};
    At(designed, NWalkplayers) = {0, 0, 10, 16};
    At(designed, PlayAllMod) = {0, 0, 90, 24};
    At(designed, PlayOneLevel) = {0, 0, 90, 24};
    At(designed, LevelTextsLabel) = {0, 60, 10, 16};
    // The expected rectangles chain. The checkbox sits under the list at 60 + 356 = 416, and
    // ModSelected sits under it at 436. NWalkplayers sits under CogstringsUNI at 80 + 272 = 352,
    // and PlayOneLevel follows PlayAllMod at 336 + 90 + 8 = 434.
    const DetailsWindowRects r = LayOutDetailsWindow(640, 480, designed);

    EXPECT_EQ(At(r, GOBNameLabel).Width, 608);
    EXPECT_EQ(At(r, EpisodeNameLabel).Width, 608);
    EXPECT_EQ(At(r, EpisodeLevelsList), (ControlRect{8, 60, 312, 356}));
    EXPECT_EQ(At(r, LevelsInEpisode).Width, 312);
    EXPECT_EQ(At(r, ModMaybe).Width, 312);
    EXPECT_EQ(At(r, RaiseThingLimit), (ControlRect{8, 416, 312, 20}));
    EXPECT_EQ(At(r, ModSelected).Top, 436);
    EXPECT_EQ(At(r, ModSelected).Width, 608);
    EXPECT_EQ(At(r, CogstringsUNI), (ControlRect{336, 80, 288, 272}));
    EXPECT_EQ(At(r, LevelTextsLabel), (ControlRect{336, 60, 288, 16}));
    EXPECT_EQ(At(r, NWalkplayers), (ControlRect{336, 352, 288, 16}));
    EXPECT_EQ(At(r, PlayAllMod), (ControlRect{336, 368, 90, 24}));
    EXPECT_EQ(At(r, PlayOneLevel), (ControlRect{434, 368, 90, 24}));

    // A window too small for its list gives sizes of 0, never negative ones.
    const DetailsWindowRects tiny = LayOutDetailsWindow(10, 50, designed);
    EXPECT_EQ(At(tiny, EpisodeLevelsList).Height, 0);
    EXPECT_EQ(At(tiny, CogstringsUNI).Width, 0);
}

TEST(DetailsWindowLayout, PlayOneLevelFollowsTheCountShown) {
    // The file name is trimmed in the text; a count of zero or less gives a default-constructed
    // state.
    EXPECT_EQ(PlayOneLevelStateOf(3, " 02two.jkl "),
              (PlayOneLevelState{true, "Play 02two.jkl on its own."}));
    for (const std::int32_t count : {0, -2})
        EXPECT_EQ(PlayOneLevelStateOf(count, "02two.jkl"), PlayOneLevelState{}) << count;
}

TEST(DetailsWindowLayout, TextsStackFromTheScrollPosition) {
    const std::vector<std::int32_t> heights = {20, 30, 10, 40, 25};
    const std::vector<std::int32_t> tops = {0, 20, 50, 60, 100};
    // From position 2 the hidden labels keep their tops, while the shown ones restack from 0: 0,
    // then 10, then 10 + 40 = 50.
    EXPECT_EQ(
        StackLevelTexts(heights, tops, 2),
        (std::vector<StackedLabel>{{false, 0}, {false, 20}, {true, 0}, {true, 10}, {true, 50}}));
    EXPECT_EQ(
        StackLevelTexts(heights, tops, 0),
        (std::vector<StackedLabel>{{true, 0}, {true, 20}, {true, 50}, {true, 60}, {true, 100}}));
    EXPECT_EQ(StackLevelTexts({}, {}, 0), std::vector<StackedLabel>{});
    // A position past the last label hides them all.
    EXPECT_EQ(StackLevelTexts({5, 5}, {0, 5}, 7),
              (std::vector<StackedLabel>{{false, 0}, {false, 5}}));
}

} // namespace
} // namespace gobshelf
