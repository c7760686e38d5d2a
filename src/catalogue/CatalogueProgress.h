// Progress painted while a catalogue list is walked entry by entry (existence check, writing):
// Jedi Knight's entries shade from red to magenta, Mysteries of the Sith's from blue to cyan.
#pragma once

#include "core/Host.h"
#include "core/PackageTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace gobshelf {

// Fraction progressBase + (position / count) / 10; count 0 paints nothing.
void PaintListProgress(Host& host, const std::string& caption, GameKind game, double progressBase,
                       std::size_t position, std::size_t count, std::string_view archiveName);

// Rounds a colour or other value to the nearest integer, halves away from zero.
int RoundToInt(double value);

} // namespace gobshelf
