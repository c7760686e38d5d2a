#include "core/ProgressDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gobshelf {
namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb Red{200, 0, 0};
constexpr Rgb Blue{0, 0, 200};
constexpr Rgb Green{0, 200, 0};

void Paint(ProgressDisplay& display, double fraction, Rgb c, const std::string& caption = "x") {
    display.PaintProgress(fraction, c.Red, c.Green, c.Blue, caption);
}

// Row 8 carries a segment's colour unchanged, which makes it the row to read segments from.
void ExpectColumns(const ProgressDisplay& display, int from, int to, Rgb colour) {
    for (int x = from; x <= to; ++x)
        ASSERT_EQ(display.Pixel(x, 8), colour) << "column " << x;
}

TEST(ProgressDisplay, ShadesRowsFromBlackEdgesToDoubledMiddleWithClampedComponents) {
    ProgressDisplay display;
    display.ShowLoading(0);
    display.PaintProgress(1.0, 200, -5, 300, "Working");

    struct Row {
        int y;
        Rgb expected;
    };
    // red 200 as given, green -5 held to 0, blue 300 held to 255; shade = c * k / 8, halves up.
    const Row rows[] = {
        {0, {0, 0, 0}},      {32, {0, 0, 0}},     {1, {25, 0, 32}},    {31, {25, 0, 32}},
        {4, {100, 0, 128}},  {28, {100, 0, 128}}, {8, {200, 0, 255}},  {24, {200, 0, 255}},
        {12, {255, 0, 255}}, {16, {255, 0, 255}}, {15, {255, 0, 255}},
    };
    for (const Row& row : rows) {
        for (int x : {0, 100, 199})
            EXPECT_EQ(display.Pixel(x, row.y), row.expected) << "row " << row.y << " column " << x;
    }
    EXPECT_EQ(display.Pixel(0, 7), (Rgb{175, 0, 223}));
}

TEST(ProgressDisplay, OpensBlankWithLoadingCaptionAndFractionZeroLeavesOneColumnSliver) {
    ProgressDisplay display;
    display.ShowLoading(0);
    EXPECT_EQ(display.BarEnd(), 0);
    EXPECT_EQ(display.Caption(), "Loading...");
    EXPECT_EQ(display.CaptionColour(), ProgressDisplay::WindowTextColour);
    ExpectColumns(display, 0, 199, Black);

    Paint(display, 0.0, Red, "Reading JK");
    EXPECT_EQ(display.Pixel(0, 8), Red);
    EXPECT_EQ(display.Pixel(1, 8), Black);
    EXPECT_EQ(display.BarEnd(), 0);
    EXPECT_EQ(display.Caption(), "Reading JK");
    EXPECT_EQ(display.CaptionColour(), ProgressDisplay::CaptionWhite);
}

TEST(ProgressDisplay, SegmentsKeepTheirColoursAndOverlapThePreviousEndByOneColumn) {
    ProgressDisplay display;
    display.ShowLoading(0);
    Paint(display, 0.25, Red); // columns 0..50
    EXPECT_EQ(display.BarEnd(), 50);
    Paint(display, 0.5, Blue); // columns 49..100
    EXPECT_EQ(display.BarEnd(), 100);

    ExpectColumns(display, 0, 48, Red);
    ExpectColumns(display, 49, 100, Blue);
    ExpectColumns(display, 101, 199, Black);

    // A smaller fraction paints leftwards over the bar, from the old end minus one.
    Paint(display, 0.2, Green); // columns 40..99
    EXPECT_EQ(display.BarEnd(), 40);
    ExpectColumns(display, 0, 39, Red);
    ExpectColumns(display, 40, 99, Green);
    ExpectColumns(display, 100, 100, Blue);

    // Bar ends round to the nearest column: 0.3025 * 200 = 60.5 gives 61.
    Paint(display, 0.3025, Red);
    EXPECT_EQ(display.BarEnd(), 61);
    ExpectColumns(display, 39, 61, Red);
    ExpectColumns(display, 62, 99, Green);
}

TEST(ProgressDisplay, DrawsNothingWhileClosedAndReopensBlank) {
    ProgressDisplay display;
    Paint(display, 0.5, Red, "early");
    EXPECT_FALSE(display.IsShown());
    EXPECT_EQ(display.BarEnd(), 0);
    EXPECT_EQ(display.Caption(), "");
    ExpectColumns(display, 0, 199, Black);

    display.ShowLoading(0);
    Paint(display, 0.5, Red, "first");
    display.HideLoading();
    Paint(display, 1.0, Blue, "late");
    EXPECT_EQ(display.Caption(), "first");
    EXPECT_EQ(display.Pixel(150, 8), Black);

    display.ShowLoading(0);
    EXPECT_EQ(display.BarEnd(), 0);
    EXPECT_EQ(display.Caption(), "Loading...");
    ExpectColumns(display, 0, 199, Black);
}

TEST(ProgressDisplay, SecondShowLoadingKeepsBarEndAndCaption) {
    ProgressDisplay display;
    display.ShowLoading(0);
    Paint(display, 0.5, Red, "Halfway");
    display.ShowLoading(0);
    EXPECT_EQ(display.BarEnd(), 100);
    EXPECT_EQ(display.Caption(), "Halfway");
    ExpectColumns(display, 0, 100, Red);
}

TEST(ProgressDisplay, PositionsOutsideTheAreaAreClippedAndBehaveAsFarOutside) {
    ProgressDisplay display;
    display.ShowLoading(0);
    Paint(display, 0.9, Red);
    Paint(display, 1e300, Blue);
    ExpectColumns(display, 0, 178, Red);
    ExpectColumns(display, 179, 199, Blue);

    // Already beyond the right edge: a further overshoot in another colour shows nothing new,
    // and coming back paints leftwards from the edge.
    Paint(display, 1.5, Green);
    EXPECT_EQ(display.Pixel(199, 8), Blue);
    Paint(display, 0.95, Green);
    ExpectColumns(display, 179, 189, Blue);
    ExpectColumns(display, 190, 199, Green);

    Paint(display, -3.0, Red); // from column 189 leftwards past the left edge
    ExpectColumns(display, 0, 189, Red);
    ExpectColumns(display, 190, 199, Green);
    Paint(display, -std::numeric_limits<double>::infinity(), Blue);
    EXPECT_EQ(display.Pixel(0, 8), Red);

    // Not a number: nothing drawn, the end stays, the caption still changes.
    Paint(display, 0.5, Green);
    Paint(display, std::nan(""), Blue, "odd");
    EXPECT_EQ(display.BarEnd(), 100);
    EXPECT_EQ(display.Caption(), "odd");
    ExpectColumns(display, 0, 100, Green);
    ExpectColumns(display, 101, 189, Red);
}

} // namespace
} // namespace gobshelf
