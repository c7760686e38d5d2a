#include "app/Lifecycle.h"

#include "app/ExecutableChecks.h"
#include "app/FoundGames.h"
#include "app/PlatformNumber.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolderLock.h"
#include "core/BusyGuard.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"

#include <cmath>

namespace gobshelf {

namespace {

constexpr int kListSteps = 16;

void EmptySharedLists(AppState& state) {
    for (auto& list : state.Catalogue)
        list.clear();
    for (auto& list : state.InstalledEpisodes)
        list.clear();
    state.ResourceIndex.clear();
}

void ReleaseSharedLists(AppState& state) {
    for (auto& list : state.Catalogue)
        list = {};
    for (auto& list : state.InstalledEpisodes)
        list = {};
    state.ResourceIndex = {};
}

// A random whole number from 0 to 256 (the painter clamps 256 to 255).
int RandomComponent() {
    return static_cast<int>(std::nearbyint(RandomFraction() * 256.0));
}

} // namespace

std::string ChooseDataFolder(const std::string& programFolder, const std::string& userDataFolder,
                             std::string* refusal) {
    if (!platform::IsSystemProgramFolder(programFolder) &&
        platform::IsFolderWritable(programFolder))
        return programFolder;
    if (userDataFolder.empty()) return {};
    std::string why;
    switch (platform::MakeOwnFolder(userDataFolder, &why)) {
    case platform::OwnFolder::Ready:
        return platform::IsFolderWritable(userDataFolder) ? userDataFolder : std::string();
    case platform::OwnFolder::CannotMake:
        return {};
    case platform::OwnFolder::Refused:
        break;
    }
    if (refusal)
        *refusal = "Gobshelf will not keep its settings in " + userDataFolder + ", because " + why +
                   ". It keeps nothing there and writes nothing into it, so your paths "
                   "and window places will not be saved. Remove that folder, or set HOME to "
                   "your home folder, and start Gobshelf again.";
    return {};
}

CataloguePassReport StartUp(AppState& state, Host& host, DebugMarker& marker,
                            const StartupInputs& inputs) {
    state.ProgramFolder = inputs.ProgramFolder;
    std::string refusal;
    state.DataFolder = ChooseDataFolder(inputs.ProgramFolder, inputs.UserDataFolder, &refusal);
    if (!refusal.empty()) host.ShowMessage(refusal, "Gobshelf");

    // Best effort: without its marker the program runs as well, it only leaves no trace of a
    // run that did not end normally.
    if (!state.DataFolder.empty()) (void)marker.Open(platform::JoinPath(state.DataFolder, "debug"));
    ComputeSettingsIdentity(state, inputs.Texts);
    // A mod folder is left only by a run that ended while a game played (killed, or the power
    // gone): what it held would be mixed into the next game's mods.
    if (!state.DataFolder.empty()) (void)platform::RemoveTree(ModFolderPath(state));
    host.ShowLoading(0);

    EmptySharedLists(state);
    const int red = state.IdentityChecksum % 255;
    const int blue = static_cast<int>((state.IdentityText.size() + 1) % 255);
    for (int k = 1; k <= kListSteps; ++k) {
        const std::string caption = "Loading..." + std::to_string(PlatformNumber());
        const int green = PlatformNumber() & 127;
        host.PaintProgress(k / 100.0, red, green, blue, caption);
    }
    state.ProgressBase = 0.16;

    state.JKExePath.clear();
    state.MotSExePath.clear();
    state.LevelsFolder.clear();
    state.MainPlacement = {};
    state.DetailsPlacement = {};
    if (const std::string settings = SettingsFilePath(state);
        !settings.empty() && platform::FileExists(settings))
        ReadSettings(state, inputs.Screen);
    else
        FillGamesOnFirstStart(state, host,
                              inputs.GamePlaces ? *inputs.GamePlaces : PlacesOfThisSystem());

    // Another Gobshelf (gobshelf-cli, say) filing packages there is waited for a few seconds.
    const LevelsFolderLock lock = LockLevelsFolder(state.LevelsFolder);
    CataloguePassReport report;
    if (lock.Refused)
        host.ShowMessage(lock.Problem + " The lists fill with the next refresh.", "Gobshelf");
    else
        report = RefreshLists(state, host);
    host.HideLoading();
    return report;
}

// The guard is held up to the catalogue pass, which takes it for itself: nothing between the
// two lets events run, so no other operation can start in the gap.
CataloguePassReport RefreshLists(AppState& state, Host& host) {
    {
        const BusyGuard busy(state);
        if (!busy) {
            CataloguePassReport refused;
            refused.Refused = true;
            return refused;
        }
        DetectRaisedLimits(state, GameKind::JK, state.JKExePath);
        DetectRaisedLimits(state, GameKind::MotS, state.MotSExePath);
        BuildResourceIndex(state, host);
    }
    return RunCataloguePass(state, host);
}

bool ShutDown(AppState& state, Host& host, DebugMarker& marker, ScreenSize screen) {
    const int green = RandomComponent();
    const int blue = RandomComponent();
    host.ShowLoading(0);
    auto paint = [&](double fraction) {
        const std::string caption = "Clearing..." + std::to_string(PlatformNumber());
        const int red = PlatformNumber() % 255;
        host.PaintProgress(fraction, red, green, blue, caption);
    };
    paint(0);
    ReleaseSharedLists(state);
    for (int k = 1; k <= kListSteps; ++k)
        paint(k / 17.0);

    std::string error;
    const bool saved = WriteSettings(state, screen, &error);
    marker.Close();
    host.HideLoading();
    (void)marker.DeleteIfEmpty(); // best effort, like opening it
    if (!saved)
        host.ShowMessage("Gobshelf could not save its settings (the three paths and the window "
                         "places), so they will not be there next time.\n\n" +
                             error,
                         "Gobshelf");
    return saved;
}

} // namespace gobshelf
