/*
 * Builds the output helpers shared by the commands: the kind column, field escaping and
 * tab-separated lines. AppendEscapedField does the escaping for both EscapeField and AppendFields.
 * It first checks whether any byte might need escaping and copies the whole field when none does.
 * AppendFields joins escaped fields with tabs and ends the line, and WriteFields builds one such
 * line and passes it to WriteBytes as one write.
 */
#include "cli/CliOutput.h"

#include "cli/Cli.h"

#include <algorithm>
#include <string>

namespace gobshelf::cli {

// LevelKind::None breaks out of the switch, and so would any value outside the enum; both give
// "none".
std::string_view KindName(LevelKind kind) {
    switch (kind) {
    case LevelKind::Mod:
        return "mod";
    case LevelKind::SinglePlayer:
        return "single";
    case LevelKind::MultiPlayer:
        return "multi";
    case LevelKind::None:
        break;
    }
    return "none";
}

namespace {

// ASCII hex digits in either case; used only to tell whether a backslash would read as a \xHH
// form.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Writes the high nibble, then the low one. ESC (0x1b) gives 0x1b >> 4 = 1 and 0x1b & 0x0F = 11,
// so "\x1b".
void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

} // namespace

namespace {

// Appends bytes to out as EscapeField shows them.
void AppendEscapedField(std::string& out, std::string_view bytes) {
    // Most fields hold nothing to escape: they go in whole.
    const bool plain = std::none_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // 0xC2 and the backslash are only candidates. A field holding them that needs nothing goes
        // through the byte loop, which copies it unchanged.
        return c < 0x20 || c == 0x7F || c == '\\' || c == 0xC2;
    });
    if (plain) {
        out += bytes;
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // 0xC2 followed by 0x80..0x9F is the two-byte UTF-8 form of U+0080..U+009F. A 0xC2 at the
        // end of the field, or before any other byte, is copied as is.
        const bool c1 = c == 0xC2 && i + 1 < bytes.size() &&
                        static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
        // All four bytes must be present, so a trailing "\x4" or "\xg1" stays literal. In "a\x41"
        // the backslash becomes "\x5c", giving "a\x5cx41".
        const bool readsAsEscape = c == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x' &&
                                   IsHexDigit(bytes[i + 2]) && IsHexDigit(bytes[i + 3]);
        if (c < 0x20 || c == 0x7F || readsAsEscape) {
            AppendEscaped(out, c);
        } else if (c1) {
            AppendEscaped(out, c);
            // The pre-increment consumes the continuation byte, so it is not examined again. For
            // example, C2 85 becomes "\xc2\x85".
            AppendEscaped(out, static_cast<unsigned char>(bytes[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

std::string EscapeField(std::string_view bytes) {
    std::string out;
    // The output is never shorter than the input, since every byte is either copied or replaced by
    // four characters.
    out.reserve(bytes.size());
    AppendEscapedField(out, bytes);
    return out;
}

// A tab goes before every field except the first; an empty list appends just the line feed.
void AppendFields(std::string& lines, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) lines += '\t';
        first = false;
        AppendEscapedField(lines, field);
    }
    lines += '\n';
}

// The line is built in full first, so it reaches the stream in a single WriteBytes call.
void WriteFields(std::ostream& out, std::initializer_list<std::string_view> fields) {
    std::string line;
    AppendFields(line, fields);
    WriteBytes(out, line);
}

} // namespace gobshelf::cli
