/*
 * Supplies a 31-bit steady-clock millisecond tick and a uniform random fraction, each computed
 * afresh per call; the random engine is seeded once, from std::random_device, on first use.
 */
#include "app/PlatformNumber.h"

#include <chrono>
#include <cmath>
#include <random>

namespace gobshelf {

std::int32_t PlatformNumber() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Masking keeps the top bit clear, so the result stays non-negative however large the tick
    // grows.
    return static_cast<std::int32_t>(ms & 0x7FFFFFFF);
}

double RandomFraction() {
    static std::mt19937_64 engine{std::random_device{}()};
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    // Some library versions can round up to 1 itself.
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

} // namespace gobshelf
