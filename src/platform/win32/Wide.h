// The core's paths and texts are UTF-8 std::strings; Windows takes and gives UTF-16. They are
// converted here, where the system is called, and nowhere else.
//
// A string that is not valid UTF-8 (an 8-bit name taken from a package or an old archive) is
// read as Windows-1252, the code page those names were written in, just as such names are
// shown. What the system gives back is always UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace gobshelf::platform::win32 {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// A handle closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : h_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            h_ = other.Release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE Release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void Reset() {
        if (Valid()) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// Seconds since 1970-01-01 00:00 UTC from a FILETIME and back.
std::int64_t UnixSeconds(const FILETIME& time);
FILETIME FileTimeOf(std::int64_t unixSeconds);

// Six characters from [0-9A-Za-z] that make a new name unlikely to be taken.
std::string UniqueSuffix();

} // namespace gobshelf::platform::win32
