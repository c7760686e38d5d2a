/*
 * Converts a UTC calendar time to seconds since 1970, and seconds to a local calendar time.
 */
#include "platform/CalendarTime.h"

namespace gobshelf::platform {

std::int64_t SecondsOfUtc(std::tm time) {
    return static_cast<std::int64_t>(::timegm(&time));
}

std::optional<std::tm> LocalTimeOf(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm out{};
    // Nothing when the seconds lie outside what localtime_r can represent.
    if (!::localtime_r(&t, &out)) return std::nullopt;
    return out;
}

} // namespace gobshelf::platform
