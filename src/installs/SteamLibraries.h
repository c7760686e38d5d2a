// Steam's libraries and the games installed in them, read from Steam's own files: each Steam
// folder's steamapps/libraryfolders.vdf lists its libraries, and each library's
// steamapps/appmanifest_APPID.acf names the folder under steamapps/common an app is installed
// in. A file that cannot be read is skipped with a word why.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace gobshelf {

struct SteamGameInstall {
    GameKind Game = GameKind::JK;
    std::string AppId;      // "32380" or "32390"
    std::string Library;    // the library folder, holding steamapps
    std::string GameFolder; // steamapps/common/INSTALLDIR in it
};

// Where Steam keeps its files on this system, in the order they are looked at. Elsewhere than
// on Windows: ~/.local/share/Steam, ~/.steam/steam, ~/.steam/root and Flatpak Steam's
// ~/.var/app/com.valvesoftware.Steam/.local/share/Steam; on Windows the folders the registry
// names. Only folders that exist.
std::vector<std::string> SteamFolders(const std::string& home);

struct SteamScan {
    std::vector<std::string> Libraries; // each once, the Steam folders themselves first
    std::vector<SteamGameInstall> Games;
    std::vector<std::string> Problems; // files skipped, each with the reason
};

// The libraries of the Steam folders and the two games found in them.
SteamScan ScanSteamLibraries(const std::vector<std::string>& steamFolders);

// The Steam install a program lies in: a program below LIBRARY/steamapps/common/INSTALLDIR
// whose library holds the manifest of one of the two games naming INSTALLDIR. Nothing for any
// other program.
std::optional<SteamGameInstall> SteamInstallOfProgram(const std::string& program);

// The Wine prefix Steam's Proton runs the app in: LIBRARY/steamapps/compatdata/APPID/pfx.
std::string SteamPrefixPath(const SteamGameInstall& install);

// A file's bytes when it holds at most limit of them; nothing otherwise (missing, unreadable
// or larger: a real configuration file is far smaller).
std::optional<std::string> ReadConfigurationFile(const std::string& path,
                                                 std::size_t limit = 4u << 20);

// The path with links and "." and ".." resolved, for telling two names of one folder apart;
// the path itself when that cannot be done.
std::string CanonicalPath(const std::string& path);

} // namespace gobshelf
