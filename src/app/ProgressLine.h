// The progress bar as one line of terminal text, for the command line's progress display.
#pragma once

#include <string>
#include <string_view>

namespace gobshelf {

// Player-facing 8-bit text made safe for a terminal line: decoded for display (UTF-8 kept,
// anything else read as Windows-1252), each run of line breaks and each tab turned into one
// space, and every other control character (which could move the cursor or recolour the
// terminal) shown as '?'.
std::string TerminalLineText(std::string_view text);

// Characters (code points) of UTF-8 text; the terminal column count for the text this file
// produces, which holds no combining or double-width forms of its own.
std::size_t TerminalColumns(std::string_view utf8);

// "[#####...............]  25% caption": a 20-cell bar for fraction (held to 0..1, not a number
// counting as 0), the whole percent it reaches, then the caption (see TerminalLineText). The line
// is cut to at most columns - 1 characters, so it never reaches the terminal's last column and
// never wraps, which would break redrawing it in place.
std::string RenderProgressLine(double fraction, std::string_view caption, int columns);

} // namespace gobshelf
