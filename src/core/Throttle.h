// Lets a host show frequent changes at display rate. The core reports every step of long work
// (thousands of progress paints a second); drawing each one costs far more than the work. A
// throttle shows a change at once when the last showing is at least one interval old, and
// otherwise holds it back for the next chance: a later change, a moment of waiting, or a
// flush before the display goes away. The time comes from an injected steady clock, so tests
// step it without sleeping.
#pragma once

#include <chrono>
#include <functional>

namespace gobshelf {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// std::chrono::steady_clock::now.
SteadyClock SystemSteadyClock();

class Throttle {
public:
    Throttle(std::chrono::steady_clock::duration interval, SteadyClock clock);

    // Records a change. True when it is to be shown now, which then counts as a showing; false
    // when it is held back (Pending).
    bool Change();
    // Whether a showing now would keep to the interval.
    bool Due() const;
    // Whether a change has not been shown yet.
    bool Pending() const { return pending_; }
    // Records that everything so far has been shown, now.
    void Shown();

private:
    std::chrono::steady_clock::duration interval_;
    SteadyClock clock_;
    std::chrono::steady_clock::time_point lastShown_{};
    bool everShown_ = false;
    bool pending_ = false;
};

} // namespace gobshelf
