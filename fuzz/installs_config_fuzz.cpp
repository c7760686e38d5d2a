// Feeds arbitrary bytes to the readers of the files other launchers keep about installed
// games: Valve's key-value text, JSON and a Lutris game file. What each reads, written out
// again in its own format, reads back the same.
#include "installs/JsonValues.h"
#include "installs/KeyValues.h"
#include "installs/LutrisGameConfig.h"
#include "text/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace gobshelf;

namespace {

// Ends the process when a checked property fails, so the fuzzer records the input that caused it
// as a crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Writes s in double quotes, with a backslash before each backslash or quote and newline and tab
// as the two-character escapes, so a"b becomes "a\"b" and a written value never spans lines.
void AppendQuotedKeyValue(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    out += '"';
}

// Only the children of block are written, never block's own key or value; each child is a quoted
// key and then either a braced block written recursively or a quoted value, so a child a holding
// leaf b = c comes out as "a" {, "b" "c", } on three lines.
void WriteKeyValues(std::string& out, const KeyValueNode& block) {
    for (const KeyValueNode& child : block.Children) {
        AppendQuotedKeyValue(out, child.Key);
        if (child.IsBlock) {
            out += " {\n";
            WriteKeyValues(out, child);
            out += "}\n";
        } else {
            out += ' ';
            AppendQuotedKeyValue(out, child.Value);
            out += '\n';
        }
    }
}

// Compares recursively and in order, so the same children in another order count as different.
bool SameTree(const KeyValueNode& a, const KeyValueNode& b) {
    if (a.Key != b.Key || a.Value != b.Value || a.IsBlock != b.IsBlock ||
        a.Children.size() != b.Children.size())
        return false;
    for (std::size_t i = 0; i < a.Children.size(); ++i)
        if (!SameTree(a.Children[i], b.Children[i])) return false;
    return true;
}

// Blocks stay within the depth limit, leaves have no children, and Find gives the first child
// of a key.
void CheckTree(const KeyValueNode& node, int depth) {
    // The root is passed depth 0, so each child one level down is checked at one more than its
    // parent.
    Check(depth <= kKeyValueDepthLimit);
    Check(node.IsBlock || (node.Children.empty()));
    for (std::size_t i = 0; i < node.Children.size(); ++i) {
        // The address comparison puts the found node at or before child i, and IEquals lets the
        // keys differ in case, so a later duplicate key must still lead to its earliest
        // occurrence.
        const KeyValueNode* found = node.Find(node.Children[i].Key);
        Check(found && found <= &node.Children[i] &&
              text::IEquals(found->Key, node.Children[i].Key));
        CheckTree(node.Children[i], depth + 1);
    }
}

void CheckKeyValues(std::string_view bytes) {
    const KeyValueDocument doc = ParseKeyValues(bytes);
    // The tree is checked before Ok(), so even a refused parse must leave a well-formed tree.
    Check(doc.Root.IsBlock);
    CheckTree(doc.Root, 0);
    if (!doc.Ok()) {
        Check(doc.Problem.starts_with("line "));
        return;
    }
    std::string written;
    WriteKeyValues(written, doc.Root);
    const KeyValueDocument again = ParseKeyValues(written);
    Check(again.Ok());
    // SameTree also compares the roots' Key and Value, which WriteKeyValues never writes, so this
    // passes only when both parses give the root the same Key and Value.
    Check(SameTree(doc.Root, again.Root));
}

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            // High nibble first, then the low one: 0x0a gives '0' and then 'a'.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Writes compact JSON with no blanks; object members go out in their stored order, duplicates
// included.
void WriteJson(std::string& out, const JsonValue& value) {
    switch (value.Type) {
    case JsonValue::Kind::Null:
        out += "null";
        break;
    case JsonValue::Kind::Bool:
        out += value.Bool ? "true" : "false";
        break;
    case JsonValue::Kind::Number:
        // A number is written from the text it was read from, so its spelling carries over
        // unchanged.
        out += value.Text;
        break;
    case JsonValue::Kind::String:
        AppendJsonString(out, value.Text);
        break;
    case JsonValue::Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < value.Items.size(); ++i) {
            if (i > 0) out += ',';
            WriteJson(out, value.Items[i]);
        }
        out += ']';
        break;
    case JsonValue::Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < value.Members.size(); ++i) {
            if (i > 0) out += ',';
            AppendJsonString(out, value.Members[i].first);
            out += ':';
            WriteJson(out, value.Members[i].second);
        }
        out += '}';
        break;
    }
}

// Every text read is UTF-8, and the value written out reads back the same.
bool SameJson(const JsonValue& a, const JsonValue& b) {
    // Bool and Text are compared for every kind, Number only for numbers, so kinds that leave
    // Number unset still compare equal.
    if (a.Type != b.Type || a.Bool != b.Bool || a.Text != b.Text ||
        (a.Type == JsonValue::Kind::Number && a.Number != b.Number) ||
        a.Items.size() != b.Items.size() || a.Members.size() != b.Members.size())
        return false;
    if (a.Type == JsonValue::Kind::String) Check(text::IsValidUtf8(a.Text));
    for (std::size_t i = 0; i < a.Items.size(); ++i)
        if (!SameJson(a.Items[i], b.Items[i])) return false;
    for (std::size_t i = 0; i < a.Members.size(); ++i) {
        Check(text::IsValidUtf8(a.Members[i].first));
        if (a.Members[i].first != b.Members[i].first ||
            !SameJson(a.Members[i].second, b.Members[i].second))
            return false;
    }
    return true;
}

void CheckJson(std::string_view bytes) {
    std::string problem;
    const std::optional<JsonValue> value = ParseJson(bytes, &problem);
    if (!value) {
        Check(problem.starts_with("line "));
        return;
    }
    std::string written;
    WriteJson(written, *value);
    // The second parse needs no problem text, because it is expected to succeed.
    const std::optional<JsonValue> again = ParseJson(written);
    Check(again.has_value());
    Check(SameJson(*value, *again));
}

// Escapes quote and backslash, writes each byte below 0x20 as \x and two uppercase hex digits (a
// tab becomes \x09), and ends with the closing quote and a newline, so each call finishes its
// line.
void AppendYamlQuoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += "\"\n";
}

// Only these seven text fields decide sameness; anything else the reader keeps is not compared.
bool SameLutris(const LutrisGameConfig& a, const LutrisGameConfig& b) {
    return a.Name == b.Name && a.Runner == b.Runner && a.Slug == b.Slug && a.Exe == b.Exe &&
           a.Prefix == b.Prefix && a.WorkingDir == b.WorkingDir && a.Args == b.Args;
}

// Line ends do not matter, and what was read written in double quotes reads back the same.
void CheckLutris(std::string_view bytes) {
    const LutrisGameConfig config = ReadLutrisGameConfig(bytes);

    std::string crlf;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A CR is added only before an LF that has none, so "a\nb\r\n" becomes "a\r\nb\r\n" and a
        // lone CR stays as it is.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) crlf += '\r';
        crlf += bytes[i];
    }
    Check(SameLutris(config, ReadLutrisGameConfig(crlf)));

    std::string written;
    // Pointers to the fields give every pair the same type; three top-level keys come first, then
    // the four keys under game:, each indented by two blanks.
    for (const auto& [key, value] : {std::pair{"name: ", &config.Name},
                                     {"runner: ", &config.Runner},
                                     {"game_slug: ", &config.Slug}}) {
        written += key;
        AppendYamlQuoted(written, *value);
    }
    written += "game:\n";
    for (const auto& [key, value] : {std::pair{"  exe: ", &config.Exe},
                                     {"  prefix: ", &config.Prefix},
                                     {"  working_dir: ", &config.WorkingDir},
                                     {"  args: ", &config.Args}}) {
        written += key;
        AppendYamlQuoted(written, *value);
    }
    Check(SameLutris(config, ReadLutrisGameConfig(written)));
}

} // namespace

// Every input goes through all three readers in turn; a failed check aborts, so 0 is the only
// value returned.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckKeyValues(bytes);
    CheckJson(bytes);
    CheckLutris(bytes);
    return 0;
}
