/*
 * Change shows a change at once when Due, or else marks it pending; Shown stamps the clock's time
 * and clears pending.
 */
#include "core/Throttle.h"

namespace gobshelf {

SteadyClock SystemSteadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

Throttle::Throttle(std::chrono::steady_clock::duration interval, SteadyClock clock)
    : interval_(interval), clock_(std::move(clock)) {}

bool Throttle::Due() const {
    // Until the first showing lastShown_ holds no real time, so everShown_ alone makes the first
    // change due.
    return !everShown_ || clock_() - lastShown_ >= interval_;
}

bool Throttle::Change() {
    if (!Due()) {
        pending_ = true;
        return false;
    }
    Shown();
    return true;
}

void Throttle::Shown() {
    lastShown_ = clock_();
    everShown_ = true;
    pending_ = false;
}

} // namespace gobshelf
