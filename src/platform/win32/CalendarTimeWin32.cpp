/*
 * Converts between seconds since 1970 and calendar time: a tm read as UTC to seconds, seconds to
 * local time, nullopt when that fails.
 */
#include "platform/CalendarTime.h"

#include <time.h>

namespace gobshelf::platform {

std::int64_t SecondsOfUtc(std::tm time) {
    return static_cast<std::int64_t>(::_mkgmtime64(&time));
}

std::optional<std::tm> LocalTimeOf(std::int64_t seconds) {
    const auto t = static_cast<__time64_t>(seconds);
    std::tm out{};
    if (::_localtime64_s(&out, &t) != 0) return std::nullopt;
    return out;
}

} // namespace gobshelf::platform
