/*
 * Keeps the progress bar's pixels, bar end and caption. Each paint shades only the new run of
 * columns into the stored image.
 */
#include "core/ProgressDisplay.h"

#include <algorithm>
#include <cmath>

namespace gobshelf {

namespace {

// Bar positions in columns, held where the visible result no longer changes (see the header).
constexpr double LowestPosition = -1.0;
constexpr double HighestPosition = ProgressDisplay::Width + 1.0;

// Clamping before rounding keeps the rounded value in int range: a position of 1e300 becomes
// column 201.
int PositionColumn(double position) {
    return static_cast<int>(std::lround(std::clamp(position, LowestPosition, HighestPosition)));
}

} // namespace

std::uint8_t ProgressDisplay::Shade(int component, int k) {
    // Adding 4 before dividing by 8 rounds halves up: 100 in row 3 gives 304 / 8 = 38, and 255 in
    // row 16 gives 510, which is capped to 255.
    return static_cast<std::uint8_t>(std::min((component * k + 4) / 8, 255));
}

void ProgressDisplay::ShowLoading(double start) {
    if (shown_) return;
    shown_ = true;
    // A start that is not a number opens the bar at column 0.
    barEnd_ = std::isnan(start) ? 0 : PositionColumn(start);
    background_.fill(Background);
    caption_ = "Loading...";
    captionColour_ = WindowTextColour;
}

void ProgressDisplay::PaintProgress(double fraction, int red, int green, int blue,
                                    const std::string& caption) {
    if (!shown_) return;
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    if (!std::isnan(fraction)) {
        const int end = PositionColumn(fraction * Width);
        for (int k = 0; k <= 16; ++k) {
            const Rgb colour{Shade(red, k), Shade(green, k), Shade(blue, k)};
            DrawRun(k, barEnd_ - 1, end, colour);
            DrawRun(Height - 1 - k, barEnd_ - 1, end, colour);
        }
        barEnd_ = end;
    }
    caption_ = caption;
    captionColour_ = CaptionWhite;
}

void ProgressDisplay::HideLoading() {
    shown_ = false;
}

void ProgressDisplay::DrawRun(int y, int from, int to, Rgb colour) {
    const int left = std::max(std::min(from, to), 0);
    // A run is cut to columns 0..199. A run wholly to the right of the area, 200 to 201, leaves
    // left above right and draws nothing.
    const int right = std::min(std::max(from, to), Width - 1);
    for (int x = left; x <= right; ++x)
        background_[static_cast<std::size_t>(y * Width + x)] = colour;
}

} // namespace gobshelf
