// The loading window's progress bar as plain data: the pixels of its 200 by 33 drawing area and
// the caption shown over them. A window (or a test) shows Pixels() and draws Caption() on top.
//
// The bar is shaded from dark edges to a bright middle: row k and row 32 - k (k = 0..16) get the
// colour times k / 8, so rows 0 and 32 stay black, rows 8 and 24 carry the colour itself and the
// middle row twice the colour, capped at 255. Each paint adds only the new segment, so earlier
// segments keep the colours they were painted in.
//
// Segments are horizontal runs drawn as follows:
// - a paint runs from column BarEnd - 1 to column round(fraction * 200), both ends included,
//   so it overlaps the previous segment's last column and fraction 0 right after ShowLoading
//   still leaves a one-pixel sliver at column 0;
// - when the fraction dropped, the run goes leftwards over the bar already drawn;
// - columns outside 0..199 are not shown; a fraction above 1 or below 0 draws only the part
//   that falls inside the area. Positions are held to -1..201 before rounding: a later run then
//   still starts outside the area, exactly as after a larger overshoot, and no overshoot can
//   overflow the arithmetic;
// - a fraction that is not a number draws nothing and leaves the bar end where it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace gobshelf {

struct Rgb {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const Rgb&) const = default;
};

class ProgressDisplay {
public:
    static constexpr int Width = 200;
    static constexpr int Height = 33; // rows 0..32
    // "Loading..." is written in the window's text colour; paint captions are white.
    static constexpr Rgb WindowTextColour{192, 192, 192};
    static constexpr Rgb CaptionWhite{255, 255, 255};
    // The drawing area's colour before any bar is drawn.
    static constexpr Rgb Background{0, 0, 0};

    // Opens the display with the bar end at start (rounded); does nothing while it is open.
    void ShowLoading(double start);
    // Extends the bar to fraction of the width in the given colour and replaces the caption.
    // Components are clamped to 0..255. Does nothing while the display is closed.
    void PaintProgress(double fraction, int red, int green, int blue, const std::string& caption);
    void HideLoading();

    bool IsShown() const { return shown_; }
    int BarEnd() const { return barEnd_; }
    // The drawing area without the caption: what the caption is drawn over, and what the next
    // paint starts from.
    const std::array<Rgb, Width * Height>& BackgroundImage() const { return background_; }
    Rgb Pixel(int x, int y) const { return background_[static_cast<std::size_t>(y * Width + x)]; }
    const std::string& Caption() const { return caption_; }
    Rgb CaptionColour() const { return captionColour_; }

    // The shade of one component in row k or 32 - k (k = 0..16): component * k / 8, rounded to
    // the nearest integer (halves up) and capped at 255. The component must be 0..255.
    static std::uint8_t Shade(int component, int k);

private:
    void DrawRun(int y, int from, int to, Rgb colour);

    bool shown_ = false;
    int barEnd_ = 0;
    std::array<Rgb, Width * Height> background_{};
    std::string caption_;
    Rgb captionColour_ = WindowTextColour;
};

} // namespace gobshelf
