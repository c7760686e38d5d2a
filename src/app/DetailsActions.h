// What the details window does with the files: copying the installed package into ModFolder
// and scanning the copy when it opens, playing the whole package or one level of it as a mod,
// and removing ModFolder when it closes. The window (and gobshelf-cli) only read and set their
// controls around these.
#pragma once

#include "app/MainWindowState.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "core/PackageTypes.h"
#include "details/LevelInspection.h"
#include "launch/GameLaunch.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

// The installed episode the details window shows.
struct DetailsTarget {
    GameKind Game = GameKind::JK;
    std::string PackageFileName; // one plain name, without surrounding blanks
    std::string EpisodeFolder;   // the game's Episode folder
    // The installed package: EpisodeFolder and PackageFileName.
    std::string InstalledPath() const;
};

// The episode of the game's InstalledEpisodes row; nothing when the row is not there or its
// file name would lead out of the Episode folder.
std::optional<DetailsTarget> DetailsTargetOf(const AppState& state, GameKind game, int row);
// The same for an EpisodeList node: its parent is the game's root; nothing for a root.
std::optional<DetailsTarget> DetailsTargetOf(const AppState& state, const TreeNodeId& node,
                                             int row);

// "Mod selected beforehand: " and the trimmed episode name of the mod the PackageList node
// names, when that mod belongs to the game; nothing otherwise.
std::optional<std::string> ModSelectedCaption(const AppState& state, GameKind game,
                                              const std::optional<TreeNodeId>& packageNode);
// The mod row the PackageList node names for the game, as the play actions unpack it.
std::optional<int> ModRowFor(GameKind game, const std::optional<TreeNodeId>& packageNode);

struct OpenResult {
    bool Opened = false;
    std::string Problem; // in the player's words, when not opened
};
// Empties and makes ModFolder, copies the installed package into it with CopyOverReporter on the
// first quarter of the loading window's bar, and scans the copy into the details part of state.
// Nothing is scanned when the copy is not complete: Problem then says why.
OpenResult OpenEpisodeDetails(AppState& state, Host& host, const DetailsTarget& target);

// Asked when a folder could not be removed for a while, with the text to show; true to try
// again, false to leave the folder where it is.
using RetryQuestion = std::function<bool(const std::string& text)>;

// Inspects one level of the installed episode the window shows, reading from the installed
// package only the level's and the strings' bytes (the file is mapped where the system
// allows, else read whole). Nothing when the package cannot be read; problem then says so in
// the player's words.
std::optional<LevelInspection> InspectInstalledLevel(const AppState& state,
                                                     const DetailsTarget& target,
                                                     const LevelRow& level, std::string& problem);

// Removes folder with all it holds, letting events run between attempts. After patience of
// failed attempts, ask is told which file blocks the removal; without ask, the folder is left
// and the player is told through host. True when the folder is gone.
bool RemoveFolderPatiently(const std::string& folder, Host& host, const RetryQuestion& ask,
                           std::chrono::milliseconds patience = std::chrono::seconds(3));

// Plays the whole package as a mod: the game is started with -path ModFolder, which holds the
// package's copy and the mods of modRows (of the same game) beside it: one unpacked as it
// is, several put together in their order (ModSet.h), each of them before the package where
// they share a file. ModFolder stays afterwards (the window owns it).
LaunchResult PlayAllMod(AppState& state, Host& host, const DetailsTarget& target,
                        const std::vector<int>& modRows);

// What the details window's controls say about the level to play on its own.
struct OneLevelChoice {
    LevelRow Row;             // the selected row of the level table
    std::string EpisodeName;  // as the episode caption shows it
    bool BoxEnabled = false;  // RaiseThingLimit
    bool BoxTicked = false;   // RaiseThingLimit
    std::vector<int> ModRows; // mods of the same game to put beside it, as for PlayAllMod
};

// Plays one level on its own: the level's file, cut from the package's copy in ModFolder, is
// written to mod\jkl\ under its plain name (its thing capacity raised when the box is enabled
// and ticked), the one-level mod\episode.jk beside it, and the game started with -path
// ModFolder; mod\jkl is removed again when the game has ended. ask is as for
// RemoveFolderPatiently.
LaunchResult PlayOneLevel(AppState& state, Host& host, const DetailsTarget& target,
                          const OneLevelChoice& choice, const RetryQuestion& ask = {});

} // namespace gobshelf
