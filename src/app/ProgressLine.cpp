/*
 * Renders the command line's progress display. Caption text is decoded and stripped of terminal
 * controls, then a 20-cell bar and a right-aligned percent are built, and the whole line is cut by
 * code points to fit the terminal width. Code points are found by skipping UTF-8 continuation
 * bytes, a test that TerminalColumns and the width cut share.
 */
#include "app/ProgressLine.h"

#include "text/Text.h"

#include <algorithm>
#include <cmath>

namespace gobshelf {

namespace {

constexpr int BarCells = 20;

// Continuation bytes have the bit pattern 10xxxxxx; every other byte starts a code point.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `count` code points of UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
    // i stops at the lead byte of code point number count+1, so the cut never splits a multi-byte
    // character; with "aé b" and count 2, it stops at index 3 (the space) and gives "aé".
    std::size_t i = 0;
    for (std::size_t seen = 0; i < utf8.size(); ++i) {
        if (!IsContinuationByte(utf8[i]) && seen++ == count) break;
    }
    return utf8.substr(0, i);
}

} // namespace

std::string TerminalLineText(std::string_view text) {
    const std::string utf8 = text::ToDisplayUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' || c == '\n') {
            // A break followed by another break is dropped, so only the last of a run becomes the
            // space; "a\r\n\nb" gives "a b".
            if (i + 1 < utf8.size() && (utf8[i + 1] == '\r' || utf8[i + 1] == '\n')) continue;
            out += ' ';
        } else if (c == '\t') {
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // U+0080..U+009F: the C1 controls, which some terminals obey like escapes.
            out += '?';
            // Skips the C1 control's second byte, so both bytes become a single '?'.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::size_t TerminalColumns(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string RenderProgressLine(double fraction, std::string_view caption, int columns) {
    // NaN fails every comparison and would pass through std::clamp unchanged, so it is mapped to 0
    // first.
    const double shown = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // The small allowance keeps fractions like 0.29, stored a hair below, at their own percent.
    const int filled = static_cast<int>(shown * BarCells + 1e-9);
    // Both values truncate, so 0.29 gives 5 cells (from 5.8) and 29 percent; 1.0 gives 20 cells
    // and 100 percent.
    const int percent = static_cast<int>(shown * 100 + 1e-9);

    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(BarCells - filled), '.');
    line += "] ";
    const std::string digits = std::to_string(percent);
    // Pads the percent to three characters, so " 25%" and "100%" start the caption at the same
    // column.
    line.append(3 - digits.size(), ' ');
    line += digits;
    line += '%';
    if (!caption.empty()) line += ' ' + TerminalLineText(caption);

    // A width of 1 or less leaves no room, and FirstCharacters with a count of 0 returns an empty
    // line.
    const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
    return std::string(FirstCharacters(line, room));
}

} // namespace gobshelf
