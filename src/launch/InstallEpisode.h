// Installing a stored package into its game's Episode folder and putting an installed one back
// into the levels folder, each followed by a catalogue pass, so the package shows in its new
// place at once.
//
// Nothing is lost on the way: an install unpacks the archive beside the Episode folder's files
// first and replaces a different file of the same name only when the caller agrees; an
// uninstall deletes the installed file only once its copy in the levels folder is complete, and
// never writes over a file already lying there.
#pragma once

#include "catalogue/CataloguePass.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

enum class MoveOutcome {
    Done,        // the package was moved
    Refused,     // another long operation was running: nothing was done at all
    NothingToDo, // the key names nothing that can be moved
    Failed,      // nothing or not everything was moved; the player was told why
    Declined,    // the caller did not agree to replace files: nothing was installed
};

struct MoveResult {
    MoveOutcome Outcome = MoveOutcome::NothingToDo;
    CataloguePassReport Pass; // the pass that ended the operation
};

// Asked with the names of the files in the Episode folder an install would replace by different
// ones; true lets it replace them.
using ReplaceQuestion = std::function<bool(const std::vector<std::string>& names)>;
// The question put to the player, for those names.
std::string ReplaceQuestionText(std::string_view episodeName,
                                const std::vector<std::string>& names);

// The game's Episode folder (whatever its letter case); nothing when the executable or the
// folder is missing.
std::optional<std::string> EpisodeFolderOf(const ShellState& shell, GameKind game);

// ExtractLevel: unpacks the single or multiplayer package of the PackageList item key into its
// game's Episode folder, with the loading window shown, then runs the catalogue pass and
// rebuildTrees. Folder names in the archive are dropped. Files already there with the same
// bytes are kept; different ones are replaced only when replace agrees.
MoveResult ExtractLevel(AppState& state, Host& host, std::string_view key,
                        const ReplaceQuestion& replace, const std::function<void()>& rebuildTrees);

// RemoveLevel: copies the installed package of the EpisodeList item key into the levels folder
// (under a free name) with "Putting back..." in the loading window, deletes it from the Episode
// folder once the copy is complete, then runs the catalogue pass and rebuildTrees.
MoveResult RemoveLevel(AppState& state, Host& host, std::string_view key,
                       const std::function<void()>& rebuildTrees);

// A name for a file called name in folder that no entry there has yet, in any letter case:
// name itself, else "stem (2).ext", "stem (3).ext", ... The full path; empty when none is free.
std::string FreeNameIn(const std::string& folder, std::string_view name);

// Whether a name from outside is a plain file name: not empty, not "." or "..", no separator,
// drive colon or control character.
bool IsPlainFileName(std::string_view name);

} // namespace gobshelf
