// The programs of the games' CD releases (JK.EXE, JKM.EXE), known by a few bytes at fixed
// places, and a look at whether any file is a Windows program. Files are only read.
#pragma once

#include "core/PackageTypes.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

namespace gobshelf {

// A file opened unbuffered for reading, so that each read takes just the bytes asked for; not
// open when it cannot be read.
std::ifstream OpenExecutable(const std::string& path);

// The N bytes at offset, or nothing when the file ends before them.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> ReadBytesAt(std::ifstream& file,
                                                        std::streamoff offset) {
    std::array<unsigned char, N> got{};
    file.clear();
    if (!file.seekg(offset)) return std::nullopt;
    if (!file.read(reinterpret_cast<char*>(got.data()), static_cast<std::streamsize>(N)))
        return std::nullopt;
    return got;
}

// True when the 8 bytes at offset 0 and the 8 bytes at offset 256 are those of the game's
// executable. A file too short to hold them, or that cannot be read, does not match.
[[nodiscard]] bool CheckGameExecutable(const std::string& path, GameKind game);

// Whether the file is a Windows program: "MZ", and at the offset the header's 32-bit word at
// 0x3C gives, "PE" followed by two zero bytes.
[[nodiscard]] bool IsWindowsProgram(const std::string& path);

} // namespace gobshelf
