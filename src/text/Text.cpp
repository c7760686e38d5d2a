/*
 * Provides ASCII case-blind comparison, searching, sorting and wildcard matching, lenient number
 * parsing, percent text, and conversion of 8-bit text to UTF-8. Every case-blind function folds
 * letters through UpperAscii, so only a to z change, and bytes from 0x80 up compare as they are.
 * The UTF-8 conversions share AppendUtf8: ToDisplayUtf8 asks IsValidUtf8 first and converts only
 * text that fails, through a Windows-1252 table, while Cp437ToUtf8 always converts through its own
 * table.
 */
#include "text/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace gobshelf::text {

// Only the space character is trimmed; tabs and other blank characters stay.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view LastNamePart(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

bool IEquals(std::string_view a, std::string_view b) {
    // The size test first turns the prefix test into a full comparison.
    return a.size() == b.size() && IStartsWith(a, b);
}

bool IStartsWith(std::string_view s, std::string_view prefix) {
    if (prefix.size() > s.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(s[i]) != UpperAscii(prefix[i])) return false;
    return true;
}

// Each start position is tried in turn; an empty needle is found at 0, even in an empty haystack.
std::size_t IFind(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        if (IStartsWith(haystack.substr(i), needle)) return i;
    return std::string_view::npos;
}

// Upper-cased bytes compare as unsigned values, so "aB" comes before "a_" because 'B' (0x42) is
// below '_' (0x5F); a name that is a prefix of the other comes first.
int ICompare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::size_t> CaseBlindOrder(const std::vector<std::string_view>& names,
                                        bool tieByBytes) {
    // Upper-cased once: byte comparison of these orders as the case-blind comparison does.
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (std::string_view name : names)
        keys.push_back(UpperAscii(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Without tieByBytes, stable_sort keeps the input order among equal keys. With it, "a" and "A"
    // come out as "A", "a" whichever of them came first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0 || !tieByBytes) return c < 0;
        return names[a] < names[b];
    });
    return order;
}

// Every digit counts wherever it stands, so "-1a2" gives 12. The value is clamped at each step, so
// it never exceeds INT32_MAX before the next multiplication.
std::int32_t DigitsValue(std::string_view s) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') continue;
        value = std::min<std::int64_t>(limit, value * 10 + (c - '0'));
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t IntegerValue(std::string_view s) {
    s = TrimBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The limit is one past INT32_MAX so that "-2147483648" gives INT32_MIN; a positive value is
    // clamped back to INT32_MAX at the end.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : s) {
        // Reading stops at the first non-digit: " -12x" gives -12, and "+" alone gives 0.
        if (c < '0' || c > '9') break;
        value = std::min<std::int64_t>(limit, value * 10 + (c - '0'));
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, limit - 1));
}

std::string PercentPicture(double fraction) {
    // The cap keeps llround in range for huge fractions. A fraction of 0.254 gives "25%", 0.005
    // rounds half away from zero to "1%", and a negative fraction shows as "0%".
    const double percent = std::min(fraction * 100.0, 1e12);
    if (!(percent > 0)) return "0%"; // also not-a-number
    return std::to_string(std::llround(percent)) + "%";
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point for the last '*': linear in practice.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // After a mismatch that follows a '*', the star swallows one more name byte and matching
    // resumes right after it. For "abc" against "*c", 'a' and then 'b' are swallowed before 'c'
    // matches.
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc*"; an empty pattern matches only
    // an empty name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        // The lead byte sets the number of continuation bytes and the high bits of the code point;
        // bytes 0x80 to 0xBF and from 0xF8 up cannot lead a sequence.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit in the text, so a two-byte lead as the last byte fails.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // The minimum table rejects overlong forms: C0 80 decodes to 0, which is below 0x80 and so
        // too small for two bytes.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the five undefined bytes map to themselves.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// The shortest form is chosen by range. For U+00E9, 0xE9 >> 6 = 3 gives the lead byte 0xC3, and
// 0xE9 & 0x3F = 0x29 gives 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string ToDisplayUtf8(std::string_view s) {
    // If any sequence is invalid, the whole text is converted byte by byte, including bytes that
    // formed valid sequences.
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x80 and from 0xA0 up are their own code points, so byte 0xE9 becomes
        // U+00E9.
        AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

namespace {

// The upper half of code page 437, the character set of DOS and of ZIP names without a
// UTF-8 flag.
constexpr std::uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

std::string Cp437ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x80 pass through as ASCII; the others are looked up by their offset from
        // 0x80.
        AppendUtf8(out, c < 0x80 ? c : kCp437High[c - 0x80]);
    }
    return out;
}

} // namespace gobshelf::text
