/*
 * Tests RenderProgressLine, which draws a twenty-cell bar, a right-aligned percent and a caption
 * within a terminal width. Also tests TerminalLineText, which turns a caption into one printable
 * line.
 */
#include "app/ProgressLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gobshelf {
namespace {

TEST(ProgressLine, RendersBarPercentAndCaption) {
    struct Case {
        double fraction;
        const char* caption;
        const char* expected;
    };
    // Fractions are clamped to 0..1, and NaN is read as 0. At 0.29 the bar fills 5 of 5.8 cells
    // while the percent reads 29. An empty caption leaves no trailing space.
    const Case cases[] = {
        {0.0, "Loading...", "[....................]   0% Loading..."},
        {0.29, "Filing", "[#####...............]  29% Filing"},
        {0.5, "", "[##########..........]  50%"},
        {1.0, "Done", "[####################] 100% Done"},
        {3.0, "Over", "[####################] 100% Over"},
        {-1.0, "Under", "[....................]   0% Under"},
        {std::nan(""), "Odd", "[....................]   0% Odd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderProgressLine(c.fraction, c.caption, 80), c.expected) << c.fraction;
}

TEST(ProgressLine, StaysShorterThanTheTerminalWidth) {
    // The line stays one column under the width. With 33, the 28 columns of bar, percent and space
    // leave 4 for the caption. A width too small for the bar gives an empty string, not a partial
    // bar.
    EXPECT_EQ(RenderProgressLine(0.5, "Reading a long caption", 33),
              "[##########..........]  50% Read");
    EXPECT_EQ(RenderProgressLine(0.5, "x", 1), "");
    EXPECT_EQ(RenderProgressLine(0.5, "x", -4), "");
    // Cut by characters, never inside one: "\xE9" is Windows-1252 e-acute, two bytes in UTF-8.
    const std::string cut = RenderProgressLine(0.0, "\xE9\xE9\xE9", 31);
    EXPECT_EQ(cut, "[....................]   0% \xC3\xA9\xC3\xA9");
    EXPECT_EQ(TerminalColumns(cut), 30u);
}

TEST(ProgressLine, CaptionsCannotBreakOrSteerTheLine) {
    EXPECT_EQ(TerminalLineText("two\r\nlines\n\nhere\ttab"), "two lines here tab");
    EXPECT_EQ(TerminalLineText("esc\x1b[2Jbell\x07"), "esc?[2Jbell?");
    // U+009B is a one-character escape introducer on some terminals.
    EXPECT_EQ(TerminalLineText(std::string("c1\xC2\x9B") + "31m"), "c1?31m");
    EXPECT_EQ(TerminalLineText(std::string("Mus\xE9") + "e"), std::string("Mus\xC3\xA9") + "e");
}

} // namespace
} // namespace gobshelf
