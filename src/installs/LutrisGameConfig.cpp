#include "installs/LutrisGameConfig.h"

#include "text/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gobshelf {

namespace {

struct Line {
    std::string_view Text;  // without its line end
    std::size_t Indent = 0; // leading spaces
    bool Tabbed = false;    // its indentation ends in a tab, which YAML never indents with
    bool Blank = false;     // nothing but spaces and tabs
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimStart(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimSpaces(std::string_view s) {
    s = TrimStart(s);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<Line> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        Line line;
        line.Text = text.substr(0, end);
        if (line.Text.ends_with('\r')) line.Text.remove_suffix(1);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (line.Indent < line.Text.size() && line.Text[line.Indent] == ' ')
            ++line.Indent;
        line.Tabbed = line.Indent < line.Text.size() && line.Text[line.Indent] == '\t';
        line.Blank = TrimSpaces(line.Text).empty();
        lines.push_back(line);
    }
    return lines;
}

// The lines after lines[at] that belong to its value: blank ones and those indented deeper
// than indent. Gives the index of the first line past them.
std::size_t ValueEnd(const std::vector<Line>& lines, std::size_t at, std::size_t indent) {
    std::size_t end = at + 1;
    while (end < lines.size() && (lines[end].Blank || lines[end].Indent > indent))
        ++end;
    return end;
}

struct KeyLine {
    std::string_view Key;
    std::string_view Rest; // after the colon
};

// "key: rest" or "key:"; nothing for a line that holds no key.
std::optional<KeyLine> SplitKey(std::string_view content) {
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == ':' && (i + 1 == content.size() || IsSpace(content[i + 1])))
            return KeyLine{TrimSpaces(content.substr(0, i)), content.substr(i + 1)};
    }
    return std::nullopt;
}

bool NoValue(std::string_view rest) {
    rest = TrimSpaces(rest);
    return rest.empty() || rest.starts_with('#');
}

// Whatever follows a closing quote may only be blanks and comments, on its line and the next.
bool OnlyComments(std::string_view rest) {
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = TrimSpaces(rest.substr(0, end));
        if (!line.empty() && !line.starts_with('#')) return false;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

// The code point written as digits hex digits at s[at]; nothing when they are not all there.
std::optional<std::uint32_t> HexAt(std::string_view s, std::size_t at, std::size_t digits) {
    if (s.size() - at < digits) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        const char c = s[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Appends the character a double-quoted scalar's escape stands for, moving at past it.
// False for an escape YAML does not have.
bool AppendEscape(std::string& out, std::string_view s, std::size_t& at) {
    const char e = s[at++];
    std::uint32_t cp = 0;
    switch (e) {
    case '0':
        cp = 0;
        break;
    case 'a':
        cp = 7;
        break;
    case 'b':
        cp = 8;
        break;
    case 't':
    case '\t':
        cp = 9;
        break;
    case 'n':
        cp = 10;
        break;
    case 'v':
        cp = 11;
        break;
    case 'f':
        cp = 12;
        break;
    case 'r':
        cp = 13;
        break;
    case 'e':
        cp = 27;
        break;
    case ' ':
    case '"':
    case '/':
    case '\\':
        cp = static_cast<unsigned char>(e);
        break;
    case 'N':
        cp = 0x85;
        break;
    case '_':
        cp = 0xA0;
        break;
    case 'L':
        cp = 0x2028;
        break;
    case 'P':
        cp = 0x2029;
        break;
    case 'x':
    case 'u':
    case 'U': {
        const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
        const std::optional<std::uint32_t> value = HexAt(s, at, digits);
        if (!value) return false;
        at += digits;
        cp = *value;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        break;
    }
    default:
        return false;
    }
    text::AppendUtf8(out, cp);
    return true;
}

// A quoted scalar from its opening quote, its lines joined by '\n' with their indentation
// taken off. Line breaks fold as YAML folds them: one becomes a blank, each further one a
// line break, and blanks around them go. Nothing when it is not closed or not well formed.
std::optional<std::string> ReadQuoted(std::string_view s) {
    const char quote = s[0];
    std::string out;
    std::string blanks; // blanks written as they are, kept only when more text follows them
    std::size_t at = 1;
    while (at < s.size()) {
        const char c = s[at++];
        if (c == quote) {
            if (quote == '\'' && at < s.size() && s[at] == '\'') {
                out += blanks + '\'';
                blanks.clear();
                ++at;
                continue;
            }
            out += blanks;
            if (!OnlyComments(s.substr(at))) return std::nullopt;
            return out;
        }
        if (c == '\n') {
            blanks.clear();
            std::size_t breaks = 1;
            for (; at < s.size() && s[at] == '\n'; ++at)
                ++breaks;
            out += breaks == 1 ? std::string(" ") : std::string(breaks - 1, '\n');
            continue;
        }
        if (IsSpace(c)) {
            blanks += c;
            continue;
        }
        out += blanks;
        blanks.clear();
        if (quote == '"' && c == '\\') {
            if (at >= s.size()) return std::nullopt;
            if (s[at] == '\n') {
                // An escaped line break joins the lines without a blank; empty lines after it
                // still count.
                for (++at; at < s.size() && s[at] == '\n'; ++at)
                    out += '\n';
                continue;
            }
            if (!AppendEscape(out, s, at)) return std::nullopt;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// A plain scalar's lines: each trimmed, folded like a quoted one's, up to a comment.
std::string ReadPlain(const std::vector<std::string_view>& pieces) {
    std::string out;
    std::size_t breaks = 0;
    for (std::string_view piece : pieces) {
        if (piece.starts_with('#')) break;
        std::size_t comment = std::string_view::npos;
        for (std::size_t i = 1; i < piece.size() && comment == std::string_view::npos; ++i)
            if (piece[i] == '#' && IsSpace(piece[i - 1])) comment = i;
        const std::string_view line = TrimSpaces(piece.substr(0, comment));
        if (line.empty()) {
            ++breaks;
        } else {
            if (!out.empty()) out += breaks == 0 ? std::string(" ") : std::string(breaks, '\n');
            out += line;
            breaks = 0;
        }
        if (comment != std::string_view::npos) break;
    }
    if (out == "~" || out == "null" || out == "Null" || out == "NULL") return {};
    return out;
}

// The scalar value of a key whose line ends in rest, going on over lines[from, to).
std::string ReadScalar(std::string_view rest, const std::vector<Line>& lines, std::size_t from,
                       std::size_t to) {
    std::vector<std::string_view> pieces;
    // Blanks at the end of a line are kept for now: in double quotes, one may be escaped.
    std::string_view first = TrimStart(rest);
    if (NoValue(first)) {
        // The value may begin on the next line that holds anything.
        while (from < to && lines[from].Blank)
            ++from;
        if (from == to) return {};
        first = TrimStart(lines[from++].Text);
        if (first.starts_with('#')) return {};
        const bool quoted = first.starts_with('\'') || first.starts_with('"');
        if (!quoted && (first == "-" || first.starts_with("- ") || SplitKey(first)))
            return {}; // a list or a mapping
    }
    pieces.push_back(first);
    for (std::size_t i = from; i < to; ++i) {
        pieces.push_back(TrimStart(lines[i].Text));
    }
    // Lines after the value that are only blank are not part of it.
    while (pieces.size() > 1 && TrimSpaces(pieces.back()).empty())
        pieces.pop_back();

    switch (first.front()) {
    case '\'':
    case '"': {
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) joined += '\n';
            joined += pieces[i];
        }
        return ReadQuoted(joined).value_or(std::string());
    }
    case '|': // block scalars, collections, anchors, aliases, tags and reserved characters
    case '>':
    case '[':
    case '{':
    case '&':
    case '*':
    case '!':
    case '%':
    case '@':
    case '`':
        return {};
    default:
        return ReadPlain(pieces);
    }
}

std::string* TopField(LutrisGameConfig& config, std::string_view key) {
    if (key == "name") return &config.Name;
    if (key == "runner") return &config.Runner;
    if (key == "game_slug") return &config.Slug;
    return nullptr;
}

std::string* GameField(LutrisGameConfig& config, std::string_view key) {
    if (key == "exe") return &config.Exe;
    if (key == "prefix") return &config.Prefix;
    if (key == "working_dir") return &config.WorkingDir;
    if (key == "args") return &config.Args;
    return nullptr;
}

bool IsDocumentMarker(std::string_view line) {
    return line == "---" || line == "..." || line.starts_with("--- ") || line.starts_with("... ");
}

} // namespace

LutrisGameConfig ReadLutrisGameConfig(std::string_view text) {
    LutrisGameConfig config;
    const std::vector<Line> lines = SplitLines(text);
    bool inGame = false;        // on the lines of the top-level game block
    std::size_t gameIndent = 0; // the indentation of its keys; 0 until known
    for (std::size_t i = 0; i < lines.size();) {
        const Line& line = lines[i];
        const std::string_view content = line.Text.substr(line.Indent);
        if (line.Blank || line.Tabbed || content.starts_with('#') ||
            (line.Indent == 0 && IsDocumentMarker(content))) {
            ++i;
            continue;
        }
        const std::optional<KeyLine> pair = SplitKey(content);
        if (line.Indent == 0) {
            inGame = false;
            gameIndent = 0;
            if (pair && pair->Key == "game" && NoValue(pair->Rest)) {
                inGame = true;
                ++i;
                continue;
            }
            const std::size_t end = ValueEnd(lines, i, 0);
            if (std::string* field = pair ? TopField(config, pair->Key) : nullptr)
                *field = ReadScalar(pair->Rest, lines, i + 1, end);
            i = end;
            continue;
        }
        if (inGame) {
            if (gameIndent == 0) gameIndent = line.Indent;
            if (line.Indent == gameIndent) {
                const std::size_t end = ValueEnd(lines, i, line.Indent);
                if (std::string* field = pair ? GameField(config, pair->Key) : nullptr)
                    *field = ReadScalar(pair->Rest, lines, i + 1, end);
                i = end;
                continue;
            }
        }
        ++i; // deeper than the keys around it, or in a block not read
    }
    return config;
}

} // namespace gobshelf
