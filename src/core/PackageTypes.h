// The small types every part of the catalogue shares: games, kinds and catalogue rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

enum class GameKind { JK = 0, MotS = 1 };
inline constexpr std::array<GameKind, 2> kAllGames{GameKind::JK, GameKind::MotS};

constexpr std::size_t GameIndex(GameKind g) {
    return static_cast<std::size_t>(g);
}
// ".GOB" or ".GOO"
constexpr std::string_view ContainerExtension(GameKind g) {
    return g == GameKind::JK ? ".GOB" : ".GOO";
}
// Folder below the levels folder, also the marker in the catalogue file: "JK" or "MotS".
constexpr std::string_view GameFolderName(GameKind g) {
    return g == GameKind::JK ? "JK" : "MotS";
}
// Tree key of the game's root node: "JK" or "MOTS".
constexpr std::string_view GameTreeKey(GameKind g) {
    return g == GameKind::JK ? "JK" : "MOTS";
}
// First letter of an item key: 'J' or 'M'.
constexpr char GameItemLetter(GameKind g) {
    return g == GameKind::JK ? 'J' : 'M';
}
// "JK" or "MotS", as gobshelf-cli prints it.
constexpr std::string_view GameLabel(GameKind g) {
    return GameFolderName(g);
}

enum class LevelKind { Mod, SinglePlayer, MultiPlayer, None };

struct PackageEntry {
    std::string ArchiveName; // relative to the game's folder, backslash-separated ("Mods\x.rar")
    std::string EpisodeName;
    std::int32_t LevelType = 0;
    bool operator==(const PackageEntry&) const = default;
};

// Per game, indexed by GameIndex.
using PackageCatalogue = std::array<std::vector<PackageEntry>, 2>;

struct InstalledEpisode {
    std::string FileName; // as the folder enumeration gives it
    std::string EpisodeName;
    bool operator==(const InstalledEpisode&) const = default;
};

using InstalledEpisodeLists = std::array<std::vector<InstalledEpisode>, 2>;

} // namespace gobshelf
