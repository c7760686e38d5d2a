// Broken-down calendar times, as old file formats keep them, and seconds since 1970: the C
// library's functions for these differ between systems.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace gobshelf::platform {

// Seconds since 1970-01-01 00:00 UTC of a date and time read as UTC (tm_wday, tm_yday and
// tm_isdst are not read; fields out of their range carry over). -1 when the system cannot
// represent it.
std::int64_t SecondsOfUtc(std::tm time);
// The local date and time of seconds since 1970; nothing when the system cannot say.
std::optional<std::tm> LocalTimeOf(std::int64_t seconds);

} // namespace gobshelf::platform
