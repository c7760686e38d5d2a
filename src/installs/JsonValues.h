// A strict reader of JSON text (RFC 8259), for the files Heroic keeps about installed games
// (installed.json, GamesConfig/<id>.json). It builds the whole value in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gobshelf {

struct JsonValue {
    // Declared here and defined where a pair holding a JsonValue is complete: some compilers
    // cannot otherwise tell whether the members vector can be built and destroyed.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Bool = false;
    double Number = 0;
    std::string Text;             // a string's UTF-8 text, or a number's text
    std::vector<JsonValue> Items; // an array's
    std::vector<std::pair<std::string, JsonValue>> Members; // an object's, in file order
    // The first member of that exact name; null when none or not an object.
    const JsonValue* Member(std::string_view name) const;
    // The member's string, or nothing when it is missing or not a string.
    std::optional<std::string> StringMember(std::string_view name) const;
};

// Arrays and objects nest at most this deep; a deeper one makes the text unreadable.
inline constexpr int kJsonDepthLimit = 64;

// Nothing when text is not one JSON value (trailing blanks allowed; a UTF-8 BOM allowed);
// problem (if given) then says why and where (line), and is left alone otherwise. Strings must
// be UTF-8; escapes of a lone surrogate give U+FFFD. A number too large for a double reads as
// an infinity and one too small as zero; its Text keeps it as written. Never throws for what
// the text holds.
[[nodiscard]] std::optional<JsonValue> ParseJson(std::string_view text,
                                                 std::string* problem = nullptr);

} // namespace gobshelf
