#include "catalogue/Episode.h"

#include <string>

namespace gobshelf {

namespace {

constexpr std::string_view kArchiveSuffix = ".rar";

bool KeptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Jedi Knight drops quotes and apostrophes and spells "&" as "and"; Mysteries of the Sith only
// drops quotes. Then every other character outside [A-Za-z0-9_] becomes one "_" each, so the
// name is safe on any file system and never leaves the game's folder.
std::string SanitisedTitle(GameKind game, std::string_view rawTitle) {
    std::string out;
    out.reserve(rawTitle.size());
    for (char c : rawTitle) {
        if (c == '"') continue;
        if (game == GameKind::JK) {
            if (c == '\'') continue;
            if (c == '&') {
                out += "and";
                continue;
            }
        }
        out += KeptAsIs(c) ? c : '_';
    }
    return out;
}

std::string LevelArchiveName(GameKind game, std::int32_t levelType, std::string_view rawTitle) {
    const std::string prefix = std::to_string(levelType) + ".";
    std::string title = SanitisedTitle(game, rawTitle);
    // The sanitised title is plain ASCII: any byte is a place to cut.
    const std::size_t room = kMaxArchiveFileNameBytes - prefix.size() - kArchiveSuffix.size();
    if (title.size() > room) title.resize(room);
    return prefix + title + std::string(kArchiveSuffix);
}

std::string ModArchiveName(std::string_view containerFileName) {
    std::string_view name = containerFileName;
    const std::size_t room = kMaxArchiveFileNameBytes - kArchiveSuffix.size();
    if (name.size() > room) {
        name = name.substr(0, room);
        // Never half a UTF-8 character: a last character shorter than its lead byte announces
        // is dropped whole.
        std::size_t after = name.size(); // just after the last byte that is no continuation
        while (after > 0 && (static_cast<unsigned char>(name[after - 1]) & 0xC0) == 0x80)
            --after;
        if (after > 0) {
            const auto lead = static_cast<unsigned char>(name[after - 1]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (name.size() - (after - 1) < length) name = name.substr(0, after - 1);
        }
    }
    return "Mods\\" + std::string(name) + std::string(kArchiveSuffix);
}

} // namespace gobshelf
