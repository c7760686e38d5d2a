#include "catalogue/Episode.h"

#include <string>

namespace gobshelf {

namespace {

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
    return std::to_string(levelType) + "." + SanitisedTitle(game, rawTitle) + ".rar";
}

std::string ModArchiveName(std::string_view containerFileName) {
    return "Mods\\" + std::string(containerFileName) + ".rar";
}

} // namespace gobshelf
