// A layout's rectangle as the whole pixels a control is placed at.
#pragma once

#include "core/ControlRect.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace gobshelf::ui {

// Rounds the edges rather than the sizes, so neighbours that touch keep touching.
inline QRect Pixels(const ControlRect& r) {
    const auto left = static_cast<int>(std::lround(r.Left));
    const auto top = static_cast<int>(std::lround(r.Top));
    const auto right = static_cast<int>(std::lround(Right(r)));
    const auto bottom = static_cast<int>(std::lround(Bottom(r)));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace gobshelf::ui
