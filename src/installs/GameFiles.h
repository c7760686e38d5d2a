// The files that tell a game folder apart: the names the games' programs go by in each release,
// the launcher wrappers some releases put beside them, and the resource containers each game
// cannot run without. Names are compared without regard to letter case.
#pragma once

#include "core/GameFolder.h"
#include "core/PackageTypes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gobshelf {

// The Steam app ids of the two games.
inline constexpr std::string_view kJKSteamAppId = "32380";
inline constexpr std::string_view kMotSSteamAppId = "32390";
std::string_view SteamAppId(GameKind game);

// The program names of the game's Windows releases, the CD's first ("JK.EXE", "JediKnight.exe").
std::span<const std::string_view> GameProgramNames(GameKind game);
// The launcher wrappers that start the game's program ("JKStart.exe", "JKMStart.exe").
std::span<const std::string_view> GameWrapperNames(GameKind game);

// OpenJKDF2's program names as they are looked up on PATH.
std::span<const std::string_view> OpenJkdf2ProgramNames();

// The file or folder name inside folder, whatever its letter case; nothing when missing.
std::optional<std::string> ChildNoCase(const std::string& folder, std::string_view name);

// The first of the game's program names that is a file in folder, in the order given; nothing
// when there is none.
std::optional<std::string> GameProgramIn(const std::string& folder, GameKind game,
                                         bool steamFirst = false);

} // namespace gobshelf
