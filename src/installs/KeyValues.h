// Valve's text key-value files, as Steam keeps its library list (steamapps/libraryfolders.vdf)
// and one manifest per installed game (steamapps/appmanifest_<id>.acf): pairs of quoted or bare
// words, where a value is either a word or a block of further pairs in braces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

struct KeyValueNode {
    std::string Key;
    std::string Value;                  // a leaf's value (empty for a block)
    std::vector<KeyValueNode> Children; // a block's children, in file order
    bool IsBlock = false;
    // The first child whose key equals name without regard to the case of a-z; null when none.
    const KeyValueNode* Find(std::string_view name) const;
};

struct KeyValueDocument {
    KeyValueNode Root;   // a block holding the file's top-level pairs
    std::string Problem; // empty when the whole text was read; else why reading stopped
    bool Ok() const { return Problem.empty(); }
};

// Blocks nest at most this deep; a deeper one stops the reading.
inline constexpr int kKeyValueDepthLimit = 64;

// Reads the whole text, never throwing for what it holds. Inside quotes \\, \", \n and \t are
// escapes; any other backslash is kept as written, so a path with single backslashes survives.
// "//" starts a comment outside quotes, and a condition such as [$WIN32] is passed over. When
// the text is damaged, Root keeps every pair read before the damage (blocks still open
// included) and Problem names the line.
[[nodiscard]] KeyValueDocument ParseKeyValues(std::string_view text);

} // namespace gobshelf
