/*
 * Holds the fixed file names of each game's programs, its launcher wrappers and the OpenJKDF2
 * builds, and finds those files in a folder without regard to case. The spans that are returned
 * point at namespace-scope constexpr arrays, so they stay valid for the whole run. GameProgramIn
 * tries the game's names in a chosen order and gives back the first match that exists as a file.
 */
#include "installs/GameFiles.h"

#include "platform/Platform.h"
#include "text/Text.h"

#include <array>

namespace gobshelf {

namespace {

constexpr std::array<std::string_view, 2> kJKPrograms{"JK.EXE", "JediKnight.exe"};
constexpr std::array<std::string_view, 2> kMotSPrograms{"JKM.EXE", "JediKnightM.exe"};
constexpr std::array<std::string_view, 1> kJKWrappers{"JKStart.exe"};
constexpr std::array<std::string_view, 1> kMotSWrappers{"JKMStart.exe"};
#ifdef _WIN32
// Windows names carry ".exe"; on other systems the same names have no extension.
constexpr std::array<std::string_view, 2> kOpenJkdf2Programs{"openjkdf2-64.exe", "openjkdf2.exe"};
#else
constexpr std::array<std::string_view, 2> kOpenJkdf2Programs{"openjkdf2-64", "openjkdf2"};
#endif

} // namespace

std::string_view SteamAppId(GameKind game) {
    return game == GameKind::JK ? kJKSteamAppId : kMotSSteamAppId;
}

std::span<const std::string_view> GameProgramNames(GameKind game) {
    if (game == GameKind::JK) return kJKPrograms;
    return kMotSPrograms;
}

std::span<const std::string_view> GameWrapperNames(GameKind game) {
    if (game == GameKind::JK) return kJKWrappers;
    return kMotSWrappers;
}

std::span<const std::string_view> OpenJkdf2ProgramNames() {
    return kOpenJkdf2Programs;
}

std::optional<std::string> ChildNoCase(const std::string& folder, std::string_view name) {
    // An empty folder gives nothing without asking the platform.
    if (folder.empty()) return std::nullopt;
    return platform::FindChildNoCase(folder, name);
}

std::optional<std::string> GameProgramIn(const std::string& folder, GameKind game,
                                         bool steamFirst) {
    const auto names = GameProgramNames(game);
    for (std::size_t k = 0; k < names.size(); ++k) {
        // With steamFirst the names are tried from the end: for JK, k=0 picks index 1,
        // "JediKnight.exe", before "JK.EXE".
        const std::string_view name = names[steamFirst ? names.size() - 1 - k : k];
        const auto found = ChildNoCase(folder, name);
        // A child whose name matches but which FileExists rejects is passed over, and the next
        // name is tried.
        if (found && platform::FileExists(*found)) return found;
    }
    return std::nullopt;
}

} // namespace gobshelf
