/*
 * Derives the main window's control properties from the two tree selections, three path checks and
 * the catalogue. CheckMainWindowPaths fills the existence flags. UpdateMainWindowState then
 * applies the package selection, the episode selection and the path flags in that order, so the
 * path rules run last and can override the selections: LevelDetailsEnabled is forced off when
 * neither executable exists. It also records the selected mod and episode rows in SelectionState.
 */
#include "app/MainWindowState.h"

#include "core/CatalogueRows.h"
#include "launch/PackageTree.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf {

namespace {

// The trimmed episode name of a catalogue row; empty for a row the catalogue does not hold.
std::string TrimmedEpisodeName(const CatalogueState& catalogue, GameKind game, int row) {
    const PackageEntry* entry = CatalogueRow(catalogue, game, row);
    return entry ? std::string(text::TrimBlanks(entry->EpisodeName)) : std::string();
}

void ApplyPackageSelection(MainWindowControls& c, SelectionState& selection,
                           const CatalogueState& catalogue, const TreeNodeId& node) {
    // Extraction is offered for any item node, then withdrawn below for a stored mod; notes need a
    // stored package whose row the catalogue still returns.
    c.ExtractLevelEnabled = node.Of == TreeNodeId::Kind::Item;
    c.NotesEnabled =
        node.IsStoredPackage() && CatalogueRow(catalogue, node.Game, node.Row) != nullptr;
    // A root resets both launch buttons and returns early, so SelectedModRow keeps its previous
    // value.
    if (node.Of == TreeNodeId::Kind::Root) {
        c.LaunchJK.Marked = false;
        c.LaunchJK.ToolTip = kLaunchJKRootTip;
        // The mark of a mod chosen earlier goes with any root, for either game.
        c.LaunchMotS.Marked = false;
        c.LaunchMotS.ToolTip = kLaunchMotSTip;
        return;
    }
    const bool mod = node.IsStoredPackage() && node.Category == LevelKind::Mod;
    if (mod) c.ExtractLevelEnabled = false;

    // Only a stored mod of the matching game marks that game's button and names the mod in its
    // tip. Any other node clears the mark, so at most one button is marked, and SelectedModRow is
    // overwritten for either game.
    if (mod && node.Game == GameKind::JK) {
        selection.SelectedModRow = node.Row;
        c.LaunchJK.ToolTip = "This will launch Jedi Knight with the " +
                             TrimmedEpisodeName(catalogue, GameKind::JK, selection.SelectedModRow) +
                             " mod.";
        c.LaunchJK.Marked = true;
    } else {
        c.LaunchJK.ToolTip = kLaunchJKTip;
        c.LaunchJK.Marked = false;
    }
    if (mod && node.Game == GameKind::MotS) {
        selection.SelectedModRow = node.Row;
        c.LaunchMotS.ToolTip =
            "This will launch Mysteries of the Sith with the " +
            TrimmedEpisodeName(catalogue, GameKind::MotS, selection.SelectedModRow) + " mod.";
        c.LaunchMotS.Marked = true;
    } else {
        c.LaunchMotS.ToolTip = kLaunchMotSTip;
        c.LaunchMotS.Marked = false;
    }
}

} // namespace

void CheckMainWindowPaths(const ShellState& shell, MainWindowInputs& inputs) {
    inputs.JKExeExists = platform::FileExists(shell.JKExePath);
    inputs.MotSExeExists = platform::FileExists(shell.MotSExePath);
    inputs.LevelsFolderExists = platform::FolderExists(shell.LevelsFolder);
}

void UpdateMainWindowState(MainWindowControls& c, SelectionState& selection,
                           const CatalogueState& catalogue, const MainWindowInputs& in) {
    if (in.Package) ApplyPackageSelection(c, selection, catalogue, *in.Package);

    // Nothing here changes without an episode selection; a root disables details and remove but
    // leaves SelectedEpisodeRow as it was.
    if (in.Episode) {
        const bool root = in.Episode->Of == TreeNodeId::Kind::Root;
        c.LevelDetailsEnabled = !root;
        c.RemoveLevelEnabled = !root;
        if (!root) selection.SelectedEpisodeRow = in.Episode->Row;
    }
    if (!in.JKExeExists && !in.MotSExeExists) c.LevelDetailsEnabled = false;

    c.PathJKColour = in.JKExeExists ? kValidFieldColour : kInvalidFieldColour;
    c.LaunchJK.Enabled = in.JKExeExists;
    c.PathMotSColour = in.MotSExeExists ? kValidFieldColour : kInvalidFieldColour;
    c.LaunchMotS.Enabled = in.MotSExeExists;
    c.PathLevelsColour = in.LevelsFolderExists ? kValidFieldColour : kInvalidFieldColour;

    // Example: installed-episode lists of 3 and 5 entries give "3 - 5/60".
    c.EpMaxCaption = std::to_string(catalogue.InstalledEpisodes[0].size()) + " - " +
                     std::to_string(catalogue.InstalledEpisodes[1].size()) + "/60";
}

} // namespace gobshelf
