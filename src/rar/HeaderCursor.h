// Reads the fields of one header kept in memory, never past its end.
#pragma once

#include "rar/RarVint.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace gobshelf::rar {

// Once any read fails, ok_ stays false and every later read returns 0 or an empty view without
// moving, so a parser can read all fields and check Ok once at the end.
class HeaderCursor {
public:
    explicit HeaderCursor(std::string_view bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

    std::size_t Pos() const { return pos_; }
    // A start position past the end yields 0 rather than wrapping around.
    std::size_t Remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool Ok() const { return ok_; }

    std::uint64_t Vint() {
        if (!ok_) return 0;
        auto v = ReadVint(bytes_, pos_);
        if (!v) ok_ = false;
        return v.value_or(0);
    }
    // Little-endian: the bytes 01 02 read with Le(2) give 0x0201.
    std::uint64_t Le(int bytes) {
        if (!ok_ || Remaining() < static_cast<std::size_t>(bytes)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i]))
                 << (8 * i);
        pos_ += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string_view Bytes(std::uint64_t n) {
        // n is compared against Remaining before the cast to size_t, so a 64-bit length too large
        // for size_t cannot be cut short.
        if (!ok_ || n > Remaining()) {
            ok_ = false;
            return {};
        }
        auto out = bytes_.substr(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return out;
    }

private:
    std::string_view bytes_;
    std::size_t pos_;
    bool ok_ = true;
};

} // namespace gobshelf::rar
