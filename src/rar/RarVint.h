// RAR 5 variable-length integers: little-endian groups of 7 bits, high bit set when another
// byte follows, at most 10 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf::rar {

void AppendVint(std::string& out, std::uint64_t value);
// Reads a vint at pos, advancing pos. Nothing when it runs past the end or over 10 bytes.
[[nodiscard]] std::optional<std::uint64_t> ReadVint(std::string_view data, std::size_t& pos);

} // namespace gobshelf::rar
