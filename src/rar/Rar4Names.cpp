#include "rar/Rar4Names.h"

#include "text/Text.h"

#include <cstdint>
#include <vector>

namespace gobshelf::rar {

namespace {

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        text::AppendUtf8(out, cp);
    }
    return out;
}

// UTF-16 code units of valid UTF-8 (the caller makes sure it is valid).
std::vector<std::uint16_t> Utf8ToUtf16(std::string_view s) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else {
            cp = b & 0x07;
            len = 4;
        }
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return out;
}

// RAR 4's encoding: a high byte, then groups of four 2-bit operations (a flag byte, most
// significant pair first) that take a low byte, a low byte with the high byte, a full
// 16-bit unit, or a run copied (optionally shifted) from the plain name.
std::vector<std::uint16_t> DecodeUnicode(std::string_view plain, std::string_view enc) {
    std::vector<std::uint16_t> out;
    // Each encoded byte yields at most 130 units; names are far shorter than that anyway.
    const std::size_t maxUnits = 65536;
    std::size_t pos = 0;
    auto byteAt = [&](std::size_t i) -> unsigned { return static_cast<unsigned char>(enc[i]); };
    if (enc.empty()) return out;
    const unsigned high = byteAt(pos++);
    unsigned flags = 0;
    int flagBits = 0;
    while (pos < enc.size() && out.size() < maxUnits) {
        if (flagBits == 0) {
            flags = byteAt(pos++);
            flagBits = 8;
        }
        const unsigned op = flags >> 6;
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
        switch (op) {
        case 0:
            if (pos >= enc.size()) return out;
            out.push_back(static_cast<std::uint16_t>(byteAt(pos++)));
            break;
        case 1:
            if (pos >= enc.size()) return out;
            out.push_back(static_cast<std::uint16_t>(byteAt(pos++) | (high << 8)));
            break;
        case 2:
            if (pos + 1 >= enc.size()) return out;
            out.push_back(static_cast<std::uint16_t>(byteAt(pos) | (byteAt(pos + 1) << 8)));
            pos += 2;
            break;
        default: {
            if (pos >= enc.size()) return out;
            unsigned length = byteAt(pos++);
            if (length & 0x80) {
                if (pos >= enc.size()) return out;
                const unsigned correction = byteAt(pos++);
                for (length = (length & 0x7F) + 2; length > 0 && out.size() < maxUnits; --length) {
                    const std::size_t i = out.size();
                    const unsigned c = i < plain.size() ? static_cast<unsigned char>(plain[i]) : 0;
                    out.push_back(
                        static_cast<std::uint16_t>(((c + correction) & 0xFF) | (high << 8)));
                }
            } else {
                for (length += 2; length > 0 && out.size() < maxUnits; --length) {
                    const std::size_t i = out.size();
                    out.push_back(i < plain.size() ? static_cast<unsigned char>(plain[i]) : 0);
                }
            }
            break;
        }
        }
    }
    return out;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::string DecodeRar4Name(std::string_view field, bool unicodeFlag) {
    if (!unicodeFlag) return text::ToDisplayUtf8(field);
    const auto nul = field.find('\0');
    // Without the NUL the name itself is UTF-8 (written by RAR 3.x and later).
    if (nul == std::string_view::npos) return text::ToDisplayUtf8(field);
    const std::string_view plain = field.substr(0, nul);
    auto units = DecodeUnicode(plain, field.substr(nul + 1));
    // A NUL inside the decoded name ends it.
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i] == 0) {
            units.resize(i);
            break;
        }
    if (units.empty()) return text::ToDisplayUtf8(plain);
    return Utf16ToUtf8(units);
}

std::string EncodeRar4Name(std::string_view utf8, bool& unicodeFlag) {
    unicodeFlag = !IsAscii(utf8);
    if (!unicodeFlag) return std::string(utf8);
    const std::string valid = text::ToDisplayUtf8(utf8);
    const auto units = Utf8ToUtf16(valid);
    std::string out;
    // Programs without Unicode see the ASCII letters and '_' for the others.
    for (std::uint16_t u : units)
        out += (u < 0x80 ? static_cast<char>(u) : '_');
    out += '\0';
    out += '\0'; // high byte, unused: every unit goes as a full 16-bit value
    for (std::size_t i = 0; i < units.size(); i += 4) {
        const std::size_t n = std::min<std::size_t>(4, units.size() - i);
        unsigned flags = 0;
        for (std::size_t k = 0; k < n; ++k)
            flags |= 2u << (6 - 2 * k);
        out += static_cast<char>(flags);
        for (std::size_t k = 0; k < n; ++k) {
            out += static_cast<char>(units[i + k] & 0xFF);
            out += static_cast<char>(units[i + k] >> 8);
        }
    }
    return out;
}

} // namespace gobshelf::rar
