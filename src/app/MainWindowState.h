// The main window's enabled states, tooltips, marks, field colours and episode counter, derived
// from the two trees' selections, the three paths and the installed-episode lists whenever one
// of them changes (and every half second, for the files the paths name).
#pragma once

#include "core/AppState.h"
#include "core/ProgressDisplay.h"
#include "launch/PackageTree.h"

#include <optional>
#include <string>

namespace gobshelf {

inline constexpr Rgb kValidFieldColour{255, 255, 255};
inline constexpr Rgb kInvalidFieldColour{255, 127, 127};

inline constexpr char kLaunchJKTip[] = "This will launch Jedi Knight.";
// The tip a selected root gives: the same words without the closing full stop.
inline constexpr char kLaunchJKRootTip[] = "This will launch Jedi Knight";
inline constexpr char kLaunchMotSTip[] = "This will launch Mysteries of the Sith.";

// What one pass looks at besides the catalogue: the selections (none when a tree has no
// selected node) and whether the three paths name what they should.
struct MainWindowInputs {
    std::optional<TreeNodeId> Package; // PackageList
    std::optional<TreeNodeId> Episode; // EpisodeList
    bool JKExeExists = false;
    bool MotSExeExists = false;
    bool LevelsFolderExists = false;
};

struct LaunchButtonState {
    bool Enabled = true;
    std::string ToolTip; // 8-bit: it may carry a package's episode name
    bool Marked = false;
    bool operator==(const LaunchButtonState&) const = default;
};

// The properties the rules set. A rule that does not apply in a pass leaves its property as
// the previous pass left it, so the window keeps one of these between passes.
struct MainWindowControls {
    bool ExtractLevelEnabled = true;
    bool RemoveLevelEnabled = true;
    bool LevelDetailsEnabled = true;
    // A stored package the catalogue still has is chosen: its notes can be shown.
    bool NotesEnabled = false;
    LaunchButtonState LaunchJK{true, kLaunchJKTip, false};
    LaunchButtonState LaunchMotS{true, kLaunchMotSTip, false};
    Rgb PathJKColour = kValidFieldColour;
    Rgb PathMotSColour = kValidFieldColour;
    Rgb PathLevelsColour = kValidFieldColour;
    std::string EpMaxCaption = "0 - 0/60";
    bool operator==(const MainWindowControls&) const = default;
};

// The three existence tests of a pass: the two executables are existing files, the levels
// folder an existing folder. Asked afresh every time.
void CheckMainWindowPaths(const ShellState& shell, MainWindowInputs& inputs);

// Applies the rules to controls and sets SelectedModRow and SelectedEpisodeRow when the
// selection names a mod or an installed episode.
void UpdateMainWindowState(MainWindowControls& controls, SelectionState& selection,
                           const CatalogueState& catalogue, const MainWindowInputs& inputs);

} // namespace gobshelf
