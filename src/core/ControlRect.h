// Rectangles of a window's controls, as the layouts compute them from the window's size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace gobshelf {

// Pixels inside the window. Values may be fractional (half the window's width is not rounded);
// the window rounds them when it places its controls.
struct ControlRect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const ControlRect&) const = default;
};

inline double Right(const ControlRect& c) {
    return c.Left + c.Width;
}
inline double Bottom(const ControlRect& c) {
    return c.Top + c.Height;
}

// One rectangle per control of a window, indexed by the window's control enumeration.
template <typename Control, std::size_t N>
ControlRect& At(std::array<ControlRect, N>& rects, Control c) {
    return rects[static_cast<std::size_t>(c)];
}
template <typename Control, std::size_t N>
const ControlRect& At(const std::array<ControlRect, N>& rects, Control c) {
    return rects[static_cast<std::size_t>(c)];
}

// Setters that mirror a control's properties, for a layout written as steps: each step reads
// what earlier steps already set. A width or height that would be negative is 0.
template <typename Control, std::size_t N> struct ControlPlacer {
    std::array<ControlRect, N>& Rects;
    ControlRect& operator[](Control c) { return At(Rects, c); }
    void Left(Control c, double v) { At(Rects, c).Left = v; }
    void Top(Control c, double v) { At(Rects, c).Top = v; }
    void Width(Control c, double v) { At(Rects, c).Width = std::max(0.0, v); }
    void Height(Control c, double v) { At(Rects, c).Height = std::max(0.0, v); }
};

} // namespace gobshelf
