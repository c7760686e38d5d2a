// The two numbers the loading window's decoration is drawn from.
#pragma once

#include <cstdint>

namespace gobshelf {

// A monotonic millisecond tick, cut to 31 bits so that it is never negative; it wraps after
// about 24.8 days. Read afresh at every use.
std::int32_t PlatformNumber();

// A uniform random fraction in [0, 1).
double RandomFraction();

} // namespace gobshelf
