// Finding the games where players have them today: Steam's libraries, GOG's installs (the
// registry on Windows; Heroic's and Lutris's records elsewhere), the usual folders on each
// fixed drive and inside every Wine prefix found, and OpenJKDF2 with its data. Nothing is
// written; a record that cannot be read is skipped with a word why.
#pragma once

#include "core/PackageTypes.h"
#include "installs/ExecutableRecognition.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

enum class InstallSource { Steam, Gog, Heroic, Lutris, Wine, Folder, OpenJkdf2 };
// "steam", "gog", "heroic", "lutris", "wine", "folder" or "openjkdf2".
std::string_view SourceWord(InstallSource source);

struct GameInstall {
    GameKind Game = GameKind::JK;
    InstallSource Source = InstallSource::Folder;
    GameEngine Engine = GameEngine::Original;
    std::string Executable;
    std::string GameFolder; // where its Episode and Resource folders are
    std::string WinePrefix; // the prefix it runs in, where it has one
    std::string SteamAppId; // where Steam installed it
    bool operator==(const GameInstall&) const = default;
};

// One game GOG's registry records: its folder and program.
struct GogRecord {
    std::string Path;
    std::string Exe;
};

// Where to look. PlacesOfThisSystem fills it from the environment, the registry and the
// drives; tests build one over a home folder of their own.
struct InstallSearchPlaces {
    std::string Home;
    std::vector<std::string> SteamFolders;
    std::vector<GogRecord> GogRegistry;
    std::string WinePrefixVariable; // WINEPREFIX
    std::vector<std::string> FixedDrives;
    std::vector<std::string> OpenJkdf2OnPath;
    std::array<std::vector<std::string>, 2> OpenJkdf2Data; // per GameIndex
};
InstallSearchPlaces PlacesOfThisSystem();

struct InstallSearch {
    // Steam's first, then GOG's, Heroic's, Lutris's, the usual folders in Wine prefixes and on
    // the drives, and OpenJKDF2's; each program once per game.
    std::vector<GameInstall> Installs;
    std::vector<std::string> Problems; // records skipped, each with the reason
};
InstallSearch FindGameInstalls(const InstallSearchPlaces& places);

// The Wine prefix a path lies in: the folder above its drive_c; empty when there is none.
std::string WinePrefixOf(const std::string& path);

} // namespace gobshelf
