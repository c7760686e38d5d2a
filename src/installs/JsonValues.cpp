/*
 * Parses JSON text into a JsonValue tree with a recursive-descent Reader that walks a string_view
 * by position and counts lines for its messages. Document reads one value between blanks. Value
 * dispatches on the first character to Object, Array, String, Number or Word, and Object and Array
 * call Value again one level deeper. Each step returns false at the first error after Fail records
 * the line and reason, and every caller passes that false straight up. The one message ParseJson
 * gives is therefore from where reading stopped.
 */
#include "installs/JsonValues.h"

#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace gobshelf {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// A linear search in file order, so among duplicate names the first wins; the reader keeps them
// all.
const JsonValue* JsonValue::Member(std::string_view name) const {
    if (Type != Kind::Object) return nullptr;
    for (const auto& [key, value] : Members)
        if (key == name) return &value;
    return nullptr;
}

std::optional<std::string> JsonValue::StringMember(std::string_view name) const {
    const JsonValue* value = Member(name);
    if (!value || value->Type != Kind::String) return std::nullopt;
    return value->Text;
}

namespace {

// -1 marks a character that is not a hex digit, which Hex4 rejects.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Recursive descent; the depth limit bounds the recursion.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        // A BOM is skipped only at the very start; elsewhere it is not a blank.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    bool Document(JsonValue& out) {
        SkipBlanks();
        if (!Value(out, 0)) return false;
        SkipBlanks();
        // The whole text must be used, so "1 2" fails here after reading 1.
        return pos_ == text_.size() || Fail(line_, "more text follows the value");
    }

    const std::string& Problem() const { return problem_; }

private:
    bool Value(JsonValue& out, int depth) {
        if (pos_ >= text_.size()) return Fail(line_, "the text ends where a value should be");
        const char c = text_[pos_];
        // Depth counts the containers already open, with the top value at 0. With the limit at 64,
        // the 65th nested bracket is the one refused.
        if ((c == '{' || c == '[') && depth >= kJsonDepthLimit)
            return Fail(line_, "arrays and objects are nested more than " +
                                   std::to_string(kJsonDepthLimit) + " deep");
        switch (c) {
        case '{':
            out.Type = JsonValue::Kind::Object;
            return Object(out, depth + 1);
        case '[':
            out.Type = JsonValue::Kind::Array;
            return Array(out, depth + 1);
        case '"':
            out.Type = JsonValue::Kind::String;
            return String(out.Text);
        case 't':
            out.Type = JsonValue::Kind::Bool;
            out.Bool = true;
            return Word("true");
        case 'f':
            // false relies on Bool's default, and null on Type's, so out must be a fresh value, as
            // the callers give it.
            out.Type = JsonValue::Kind::Bool;
            return Word("false");
        case 'n':
            return Word("null");
        default:
            if (c == '-' || IsDigit(c)) return Number(out);
            return Fail(line_, "a value was expected");
        }
    }

    bool Object(JsonValue& out, int depth) {
        ++pos_; // {
        SkipBlanks();
        if (Take('}')) return true;
        // A name must follow each comma, so a trailing comma as in {"a":1,} fails with the
        // member-name message. Duplicate names are kept.
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] != '"')
                return Fail(line_, "a member name in quotes was expected");
            std::pair<std::string, JsonValue> member;
            if (!String(member.first)) return false;
            SkipBlanks();
            if (!Take(':')) return Fail(line_, "a colon was expected after a member name");
            SkipBlanks();
            if (!Value(member.second, depth)) return false;
            out.Members.push_back(std::move(member));
            SkipBlanks();
            if (Take('}')) return true;
            if (!Take(',')) return Fail(line_, "a comma or a closing brace was expected");
            SkipBlanks();
        }
    }

    bool Array(JsonValue& out, int depth) {
        ++pos_; // [
        SkipBlanks();
        // A value must follow each comma, so [1,] fails in Value at the bracket.
        if (Take(']')) return true;
        for (;;) {
            JsonValue item;
            if (!Value(item, depth)) return false;
            out.Items.push_back(std::move(item));
            SkipBlanks();
            if (Take(']')) return true;
            if (!Take(',')) return Fail(line_, "a comma or a closing bracket was expected");
            SkipBlanks();
        }
    }

    bool String(std::string& out) {
        // The line where the string began, for messages about the string as a whole.
        const std::size_t line = line_;
        ++pos_; // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                // Escapes only ever add whole characters, so checking the result also checks
                // the bytes written as they are.
                return text::IsValidUtf8(out) || Fail(line, "a string is not valid UTF-8");
            }
            // Bytes 0x80 and up are copied as they are and checked together at the closing quote.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail(line_, "a string holds a control character that is not escaped");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte falls through to the unclosed-string message.
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!Hex4(cp)) return Fail(line_, "a \\u escape needs four hex digits");
                // A high surrogate is joined with the low one escaped after it; a lone low one
                // becomes U+FFFD.
                if (cp >= 0xD800 && cp <= 0xDBFF)
                    cp = PairedWith(cp);
                else if (cp >= 0xDC00 && cp <= 0xDFFF)
                    cp = 0xFFFD;
                text::AppendUtf8(out, cp);
                break;
            }
            default:
                return Fail(line_, "a string holds an unknown escape");
            }
        }
        return Fail(line, "a string is not closed");
    }

    // The code point of a high surrogate and the low one escaped right after it, moving past
    // that escape; U+FFFD, moving nowhere, when no low surrogate follows.
    std::uint32_t PairedWith(std::uint32_t high) {
        const std::size_t back = pos_;
        std::uint32_t low = 0;
        if (Take('\\') && Take('u') && Hex4(low) && low >= 0xDC00 && low <= 0xDFFF)
            return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        pos_ = back;
        return 0xFFFD;
    }

    // Four hex digits at pos_, moved past only when all four are there.
    bool Hex4(std::uint32_t& value) {
        // pos_ never passes the size, so this subtraction cannot wrap.
        if (text_.size() - pos_ < 4) return false;
        value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = HexValue(text_[pos_ + i]);
            if (digit < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        pos_ += 4;
        return true;
    }

    bool Number(JsonValue& out) {
        const std::size_t start = pos_;
        // A lone 0 or a run of digits forms the integer part, so 01 reads as 0 and leaves the 1
        // for the caller to fail on. A leading + never gets here, as Value sends only - and
        // digits.
        Take('-');
        if (!Take('0')) {
            if (!SkipDigits()) return Fail(line_, "a number has no digits");
        }
        if (Take('.') && !SkipDigits())
            return Fail(line_, "a number has no digits after its decimal point");
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!SkipDigits()) return Fail(line_, "a number's exponent has no digits");
        }
        out.Type = JsonValue::Kind::Number;
        out.Text = text_.substr(start, pos_ - start);
        const char* first = out.Text.data();
        const char* last = first + out.Text.size();
        // When the value is out of range, from_chars leaves Number unchanged, so OutOfRange
        // supplies it.
        const auto [end, error] = std::from_chars(first, last, out.Number);
        if (error == std::errc::result_out_of_range)
            out.Number = OutOfRange(out.Text);
        else if (error != std::errc() || end != last)
            return Fail(line_, "a number could not be read"); // the grammar above rules it out
        return true;
    }

    // A number a double cannot hold: an infinity when its first significant digit stands
    // above the units, else (too small) zero, each with the number's sign.
    static double OutOfRange(std::string_view number) {
        // Shifts the written exponent by where the first nonzero digit stands against the point,
        // giving that digit's power of ten. "123.4e308": point 3, lead 0, 308 + 2 = 310, so
        // infinity. "0.00012e-320": point 1, lead 5, -320 - 4 = -324, so zero.
        const bool negative = number.starts_with('-');
        const std::size_t mark = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, mark);
        std::int64_t exponent = 0;
        if (mark != std::string_view::npos) {
            std::string_view digits = number.substr(mark + 1);
            const bool down = digits.starts_with('-');
            if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
            for (char c : digits)
                exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
            if (down) exponent = -exponent;
        }
        // With no point, the mantissa's end stands in for it.
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t lead = mantissa.find_first_of("123456789");
        if (lead != std::string_view::npos) {
            exponent += lead < point ? static_cast<std::int64_t>(point - lead - 1)
                                     : -static_cast<std::int64_t>(lead - point);
        }
        // lead is npos only for an all-zero mantissa, which gives zero.
        const double magnitude = lead != std::string_view::npos && exponent > 0
                                     ? std::numeric_limits<double>::infinity()
                                     : 0.0;
        // The sign stays on zero too, so -1e-400 reads as -0.0.
        return negative ? -magnitude : magnitude;
    }

    bool SkipDigits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    bool Word(std::string_view word) {
        // The whole word must be there, so "tru" fails; what follows it is the caller's to check.
        if (!text_.substr(pos_).starts_with(word)) return Fail(line_, "a value was expected");
        pos_ += word.size();
        return true;
    }

    bool Take(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // JSON's four blanks; each line feed counts a line for the messages.
    void SkipBlanks() {
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
        }
    }

    // Returns false so steps can write return Fail(...) or ok || Fail(...).
    bool Fail(std::size_t line, std::string_view why) {
        problem_ = "line " + std::to_string(line) + ": " + std::string(why);
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::string problem_;
};

} // namespace

// problem is written only on failure, and a partly built value is dropped.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* problem) {
    Reader reader(text);
    JsonValue value;
    if (!reader.Document(value)) {
        if (problem) *problem = reader.Problem();
        return std::nullopt;
    }
    return value;
}

} // namespace gobshelf
