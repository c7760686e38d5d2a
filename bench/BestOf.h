// The best of several timed runs, in milliseconds: what the benchmarks quote beside their
// floors. before (when given) runs ahead of each run, untimed.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace gobshelf::bench {

inline double BestMs(int runs, const std::function<void()>& work,
                     const std::function<void()>& before = {}) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        if (before) before();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace gobshelf::bench
