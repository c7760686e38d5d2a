/*
 * Converts between integers and RAR 5 vints: AppendVint writes the low 7 bits first and flags each
 * byte that has a successor, and ReadVint rebuilds the value, failing on truncation.
 */
#include "rar/RarVint.h"

namespace gobshelf::rar {

void AppendVint(std::string& out, std::uint64_t value) {
    do {
        unsigned char b = value & 0x7F;
        value >>= 7;
        if (value) b |= 0x80;
        out += static_cast<char>(b);
    } while (value);
}

std::optional<std::uint64_t> ReadVint(std::string_view data, std::size_t& pos) {
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (pos >= data.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(data[pos++]);
        // Byte i adds bits 7i and up, so 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return value;
    }
    return std::nullopt;
}

} // namespace gobshelf::rar
