/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion calls, turns FILETIME values
 * into Unix seconds and back, and makes short random name suffixes. Each conversion first asks the
 * system for the length, then converts into a string of exactly that size.
 */
#include "platform/win32/Wide.h"

#include "text/Text.h"

#include <random>

namespace gobshelf::platform::win32 {

namespace {

// 100-nanosecond ticks between 1601-01-01 (FILETIME's start) and 1970-01-01.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

} // namespace

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const std::string utf8 = text::ToDisplayUtf8(text);
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::int64_t UnixSeconds(const FILETIME& time) {
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    // Example: a FILETIME one tick before 1970 gives since1970 = -1, and the rounding below
    // returns -1 second, not the 0 that division toward zero would give.
    const std::int64_t since1970 = ticks - kEpochTicks;
    // Whole seconds, rounded down also before 1970.
    return since1970 >= 0 ? since1970 / kTicksPerSecond
                          : -((-since1970 + kTicksPerSecond - 1) / kTicksPerSecond);
}

FILETIME FileTimeOf(std::int64_t unixSeconds) {
    // The reverse for whole seconds: 1 second after 1970 becomes kEpochTicks + 10,000,000 ticks,
    // split into its low and high 32-bit halves.
    const auto ticks = static_cast<std::uint64_t>(unixSeconds * kTicksPerSecond + kEpochTicks);
    FILETIME out;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return out;
}

std::string UniqueSuffix() {
    static constexpr char kLetters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // One generator per thread, seeded once from the random device mixed with the process id and
    // the uptime, so processes started together are unlikely to share a seed.
    thread_local std::mt19937_64 random{
        std::random_device{}() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
        ::GetTickCount64()};
    std::string out(6, '0');
    for (char& c : out)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return out;
}

} // namespace gobshelf::platform::win32
