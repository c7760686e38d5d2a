// Packages dropped onto the main window: GOB and GOO files, downloads (.zip, .7z, .rar) or
// folders holding them, are copied into the levels folder and filed away by a catalogue pass, as
// if the player had put them there and pressed refresh. The player's own files stay where they
// were.
#pragma once

#include "catalogue/CataloguePass.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <functional>
#include <string>
#include <vector>

namespace gobshelf {

// The GOB, GOO, ZIP, 7z and RAR files among paths: files named so, and such files inside folders
// (and their sub-folders, not following links), in a stable order. Files lying directly in
// levelsFolder are left out: the pass files them anyway.
std::vector<std::string> DroppedPackageFiles(const std::vector<std::string>& paths,
                                             const std::string& levelsFolder);

struct DropResult {
    bool Refused = false;              // another long operation was running: nothing was done
    int Copied = 0;                    // packages copied into the levels folder
    std::vector<std::string> Problems; // in the player's words; told through the host too
    CataloguePassReport Pass;
};

// Copies the dropped packages into the levels folder under free names, with the loading window
// shown, then runs the catalogue pass and rebuildTrees. Nothing is copied when the levels
// folder does not exist (the player is told); a drop with no package in it does nothing.
DropResult FileDroppedPackages(AppState& state, Host& host, const std::vector<std::string>& paths,
                               const std::function<void()>& rebuildTrees);

} // namespace gobshelf
