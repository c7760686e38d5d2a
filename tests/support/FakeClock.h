// A steady clock that moves only when a test moves it: throttled drawing is tested without
// sleeping.
#pragma once

#include "core/Throttle.h"

#include <chrono>

namespace gobshelf::support {

class FakeClock {
public:
    // The clock to inject; it reads this object, which must outlive its users.
    SteadyClock Function() {
        return [this] { return now_; };
    }
    void Advance(std::chrono::steady_clock::duration by) { now_ += by; }

private:
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

} // namespace gobshelf::support
