// The program's start and end, as far as they do not need the window toolkit: the debug
// marker, the settings file, the executable checks and the first catalogue pass behind the
// loading window, and at the end the settings written back behind "Clearing...".
#pragma once

#include "app/DebugMarker.h"
#include "app/Settings.h"
#include "catalogue/CataloguePass.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "installs/InstallSearch.h"

#include <optional>
#include <string>

namespace gobshelf {

struct StartupInputs {
    std::string ProgramFolder;
    // Used for the program's own files when ProgramFolder cannot be used (see ChooseDataFolder).
    std::string UserDataFolder;
    IdentityTexts Texts;
    ScreenSize Screen;
    // Where the first start looks for the games; this system's places when not given.
    std::optional<InstallSearchPlaces> GamePlaces;
};

// ProgramFolder when it can be written and is not one the system installs programs into (a
// program installed below /usr keeps its files per user, root's too); otherwise the user data
// folder, created if needed (see platform::MakeOwnFolder); empty when neither can be used (the
// program then runs without marker and saves nothing). When the user data folder is there but
// is not the user's own, refusal (if given) says so in the player's words.
std::string ChooseDataFolder(const std::string& programFolder, const std::string& userDataFolder,
                             std::string* refusal = nullptr);

// Everything up to opening the main window: sets the folders, opens the marker, derives the
// settings file's name, shows the loading window with the first sixteen steps, resets and
// reads the settings (on the first start, with no settings file yet, fills the empty game
// paths with the games found on this system), examines both executables, builds the resource index,
// runs the catalogue pass and hides the loading window. Returns what the catalogue pass reported.
CataloguePassReport StartUp(AppState& state, Host& host, DebugMarker& marker,
                            const StartupInputs& inputs);

// The refresh the refresh button and startup share: both executables examined again, the
// resource index built again and the catalogue pass run. Refused (and nothing done) while
// another long operation runs. The caller shows the loading window.
CataloguePassReport RefreshLists(AppState& state, Host& host);

// Everything after the last window closed: "Clearing..." with seventeen steps in a random
// green and blue, the lists released, the settings written, the marker closed and, when
// still empty, deleted. A settings file that cannot be written is reported through the host.
// Returns false in that case.
bool ShutDown(AppState& state, Host& host, DebugMarker& marker, ScreenSize screen);

} // namespace gobshelf
