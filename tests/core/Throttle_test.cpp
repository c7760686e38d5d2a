#include "core/Throttle.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using namespace std::chrono_literals;

TEST(Throttle, ShowsOneChangePerIntervalAndHoldsTheRest) {
    support::FakeClock clock;
    Throttle throttle(16ms, clock.Function());
    EXPECT_TRUE(throttle.Change()); // nothing shown yet: at once
    EXPECT_FALSE(throttle.Pending());
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(throttle.Change());
    EXPECT_TRUE(throttle.Pending());
    clock.Advance(15ms);
    EXPECT_FALSE(throttle.Due());
    EXPECT_FALSE(throttle.Change());
    clock.Advance(1ms);
    EXPECT_TRUE(throttle.Due());
    EXPECT_TRUE(throttle.Change());
    EXPECT_FALSE(throttle.Pending());

    // A showing by other means (a flush) restarts the interval and clears what was held.
    clock.Advance(5ms);
    EXPECT_FALSE(throttle.Change());
    throttle.Shown();
    EXPECT_FALSE(throttle.Pending());
    clock.Advance(15ms);
    EXPECT_FALSE(throttle.Change());
    clock.Advance(1ms);
    EXPECT_TRUE(throttle.Change());
}

} // namespace
} // namespace gobshelf
