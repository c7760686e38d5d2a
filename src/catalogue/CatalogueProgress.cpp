/*
 * Turns a position in a catalogue list into a progress fraction and a colour for the host to
 * paint.
 */
#include "catalogue/CatalogueProgress.h"

#include <cmath>

namespace gobshelf {

// std::lround rounds halves away from zero, so 63.75 gives 64 and 2.5 gives 3.
int RoundToInt(double value) {
    return static_cast<int>(std::lround(value));
}

void PaintListProgress(Host& host, const std::string& caption, GameKind game, double progressBase,
                       std::size_t position, std::size_t count, std::string_view archiveName) {
    // Guards the division below.
    if (count == 0) return;
    const double share = static_cast<double>(position) / static_cast<double>(count);
    const int nameColour = static_cast<int>(archiveName.size() % 255);
    // For example, position 1 of 4 gives share 0.25, colour 64 and fraction progressBase + 0.025.
    const int shareColour = RoundToInt(255.0 * share);
    if (game == GameKind::JK)
        host.PaintProgress(progressBase + share / 10.0, 255, nameColour, shareColour, caption);
    else
        host.PaintProgress(progressBase + share / 10.0, nameColour, shareColour, 255, caption);
}

} // namespace gobshelf
