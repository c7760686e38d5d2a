/*
 * Carries out the details window's file work on an AppState. Opening the details empties
 * ModFolder, copies the installed package into it and scans that copy into the details part of the
 * state; playing puts the chosen mods beside that copy, and playing one level also cuts the level
 * out of the copy into ModFolder's jkl folder, starts the game and removes jkl afterwards. Every
 * action that changes files first takes a BusyGuard on the state and refuses when another
 * operation holds it, and each sets ProgressBase to 0 before showing the loading window.
 */
#include "app/DetailsActions.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/GobReader.h"
#include "core/BusyGuard.h"
#include "core/CatalogueRows.h"
#include "details/EpisodeScan.h"
#include "details/LevelCut.h"
#include "launch/CopyReporters.h"
#include "launch/ModSet.h"
#include "launch/PackageTree.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <thread>

namespace gobshelf {

namespace {

using Clock = std::chrono::steady_clock;

// How long to wait after a failed removal before the next attempt: short enough to follow a
// game that lets go of its files, long enough not to spin.
constexpr std::chrono::milliseconds kRemovalPause{50};

// A file somewhere below folder, the first one found: what keeps the folder from going.
std::string FirstFileBelow(const std::string& folder) {
    // Searches depth first in listing order, entering each subfolder before its later siblings; an
    // empty string means only empty folders were found.
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        const std::string path = platform::JoinPath(folder, e.Name);
        if (!e.IsFolder) return path;
        if (std::string inner = FirstFileBelow(path); !inner.empty()) return inner;
    }
    return {};
}

std::string ModPath(const AppState& state, std::string_view name) {
    return platform::JoinPath(ModFolderPath(state), name);
}

} // namespace

std::optional<LevelInspection> InspectInstalledLevel(const AppState& state,
                                                     const DetailsTarget& target,
                                                     const LevelRow& level, std::string& problem) {
    // The engine limit flag of this game is passed to InspectLevel.
    const bool raised = state.EngineLimitFlags[GameIndex(target.Game)];
    platform::ReadFile file;
    // The mapped view is used only when the path opens as a file and the view covers its whole
    // size with data; otherwise the whole file is read below.
    if (file.Open(target.InstalledPath()) && !file.Facts().IsFolder) {
        const platform::FileView view(file);
        if (view.Size() == file.Size() && view.Data())
            return InspectLevel(
                std::string_view(reinterpret_cast<const char*>(view.Data()), view.Size()), level,
                state.CogStringsOffset, state.CogStringsLength, raised);
    }
    if (const std::optional<std::string> package = platform::ReadWholeFile(target.InstalledPath()))
        return InspectLevel(*package, level, state.CogStringsOffset, state.CogStringsLength,
                            raised);
    // problem is set only on this path; a successful inspection leaves it as it was.
    problem = "The installed episode " + target.InstalledPath() +
              " could not be read, so the level cannot be shown.";
    return std::nullopt;
}

std::string DetailsTarget::InstalledPath() const {
    return platform::JoinPath(EpisodeFolder, PackageFileName);
}

std::optional<DetailsTarget> DetailsTargetOf(const AppState& state, GameKind game, int row) {
    const InstalledEpisode* installed = InstalledRow(state, game, row);
    if (!installed) return std::nullopt;
    // The stored name is trimmed and must be a plain file name, so a name that would lead out of
    // the Episode folder gives no target.
    const auto name = PlainFileName(text::TrimBlanks(installed->FileName));
    if (!name) return std::nullopt;
    const std::string gameFolder = GameDataFolder(GameExePath(state, game), game);
    DetailsTarget target;
    target.Game = game;
    target.PackageFileName = *name;
    // An existing child whose name matches "Episode" in any case is used, such as "EPISODE";
    // without one the plain joined path is kept and opening the package fails later.
    target.EpisodeFolder = platform::FindChildNoCase(gameFolder, "Episode")
                               .value_or(platform::JoinPath(gameFolder, "Episode"));
    return target;
}

std::optional<DetailsTarget> DetailsTargetOf(const AppState& state, const TreeNodeId& node,
                                             int row) {
    if (!node.IsInstalledEpisode()) return std::nullopt;
    return DetailsTargetOf(state, node.Game, row);
}

std::optional<int> ModRowFor(GameKind game, const std::optional<TreeNodeId>& packageNode) {
    // Only a stored package of the Mod category and the same game gives a row.
    if (!packageNode || !packageNode->IsStoredPackage() ||
        packageNode->Category != LevelKind::Mod || packageNode->Game != game)
        return std::nullopt;
    return packageNode->Row;
}

std::optional<std::string> ModSelectedCaption(const AppState& state, GameKind game,
                                              const std::optional<TreeNodeId>& packageNode) {
    const std::optional<int> row = ModRowFor(game, packageNode);
    // A row with no catalogue entry gives a null entry and so no caption.
    const PackageEntry* mod = row ? CatalogueRow(state, game, *row) : nullptr;
    if (!mod) return std::nullopt;
    return "Mod selected beforehand: " + std::string(text::TrimBlanks(mod->EpisodeName));
}

OpenResult OpenEpisodeDetails(AppState& state, Host& host, const DetailsTarget& target) {
    const BusyGuard busy(state);
    // Returns before anything is touched, so the mod folder of the running operation stays as it
    // is.
    if (!busy) return {false, "Another operation is still running; try again when it has ended."};
    state.ProgressBase = 0;
    host.ShowLoading(0);
    const std::string modFolder = ModFolderPath(state);
    // Whatever an earlier run left behind would be played with this episode.
    if (!platform::RemoveTree(modFolder)) {
        // The loading window is hidden on each early return as well as at the end.
        host.HideLoading();
        return {false, "Gobshelf could not empty the mod folder " + modFolder +
                           ", so the details of " + target.PackageFileName + " cannot be shown."};
    }
    (void)platform::MakeFolder(modFolder); // a failure shows as the copy's own below
    const std::string copy = ModPath(state, target.PackageFileName);
    std::string why;
    // ProgressBase was just set to 0, so the reporter places the copy from the start of the bar.
    const double base = state.ProgressBase;
    const bool copied = CopyWithProgress(
        target.InstalledPath(), copy,
        [&](std::uint64_t done, std::uint64_t total) { CopyOverReporter(host, base, done, total); },
        &why);
    OpenResult result;
    if (!copied) {
        host.HideLoading();
        result.Problem = "The episode " + target.PackageFileName +
                         " could not be copied into the mod folder " + modFolder + " (" + why +
                         "), so its details cannot be shown. The installed episode is unchanged.";
        return result;
    }
    std::optional<std::string> bytes = platform::ReadWholeFile(copy);
    GobReader package;
    // The copy is read and scanned, not the installed file; when the read succeeded but OpenMemory
    // refused the bytes, the test on bytes below still holds, so the reader's ErrorText is added.
    if (!bytes || !package.OpenMemory(std::move(*bytes))) {
        host.HideLoading();
        result.Problem = "The copy of " + target.PackageFileName + " in " + modFolder +
                         " could not be read" +
                         (bytes ? " (" + package.ErrorText() + ")" : std::string()) +
                         ", so its details cannot be shown.";
        return result;
    }
    // Only the DetailsState part of state is replaced by the scan; the rest of AppState is left as
    // it was.
    static_cast<DetailsState&>(state) =
        ScanEpisodePackage(package, target.PackageFileName, state.ResourceNameCounts, host);
    host.HideLoading();
    result.Opened = true;
    return result;
}

bool RemoveFolderPatiently(const std::string& folder, Host& host, const RetryQuestion& ask,
                           std::chrono::milliseconds patience) {
    // Each pass lets events run and then tries the removal; the loop ends only when the folder no
    // longer exists.
    Clock::time_point since = Clock::now();
    while (platform::FolderExists(folder)) {
        host.ProcessPendingEvents();
        if (platform::RemoveTree(folder)) continue;
        // Within patience a failure only pauses 50 ms, so the default 3 seconds allows about sixty
        // attempts before anyone is asked.
        if (Clock::now() - since < patience) {
            std::this_thread::sleep_for(kRemovalPause);
            continue;
        }
        const std::string blocker = FirstFileBelow(folder);
        const std::string text = "Gobshelf cannot remove the folder " + folder +
                                 (blocker.empty() ? "" : ": " + blocker) +
                                 " is still in use, perhaps by the game or another program.";
        if (ask && ask(text + " Close what uses it and try again, or leave the folder there?")) {
            // A yes starts a new patience period, so the folder is tried quietly again before the
            // next question.
            since = Clock::now();
            continue;
        }
        // The message is shown only without ask; when ask answered no, the player has already seen
        // the text.
        if (!ask)
            host.ShowMessage(text + " The folder was left there; remove it when it is free.",
                             "Gobshelf");
        return false;
    }
    return true;
}

namespace {

// The mods chosen, beside the package's copy in ModFolder: one unpacked as it always was,
// several put together, each before the package where they share a file.
bool PutModsBeside(AppState& state, Host& host, const DetailsTarget& target,
                   const std::vector<int>& rows, std::string& problem) {
    // No rows leave the copy alone, one row is unpacked by ExtractModArchive, and several are put
    // together by PrepareModSet against the copy's path.
    if (rows.empty()) return true;
    if (rows.size() == 1) return ExtractModArchive(state, host, target.Game, rows.front(), problem);
    return PrepareModSet(state, target.Game, rows, ModPath(state, target.PackageFileName), problem);
}

} // namespace

LaunchResult PlayAllMod(AppState& state, Host& host, const DetailsTarget& target,
                        const std::vector<int>& modRows) {
    const BusyGuard busy(state);
    if (!busy) return {LaunchOutcome::Refused, -1};
    (void)WriteArchiver(state); // a failure shows as the archiver's own below
    state.ProgressBase = 0;
    host.ShowLoading(0);
    std::string problem;
    const bool unpacked = PutModsBeside(state, host, target, modRows, problem);
    // The archiver is removed once the unpacking is over, whatever its result, before the game
    // starts.
    RemoveArchiver(state);
    host.HideLoading();
    if (!unpacked) {
        host.ShowMessage(problem + " " + std::string(GameTitle(target.Game)) + " was not started.",
                         "Gobshelf");
        return {LaunchOutcome::ModFailed, -1};
    }
    return RunGame(state, host, target.Game, true);
}

LaunchResult PlayOneLevel(AppState& state, Host& host, const DetailsTarget& target,
                          const OneLevelChoice& choice, const RetryQuestion& ask) {
    const BusyGuard busy(state);
    if (!busy) return {LaunchOutcome::Refused, -1};
    (void)WriteArchiver(state); // a failure shows as the archiver's own below
    const std::string jklFolder = ModPath(state, "jkl");
    (void)platform::MakeFolder(ModFolderPath(state)); // failures show when the files are written
    (void)platform::MakeFolder(jklFolder);
    state.ProgressBase = 0;
    host.ShowLoading(0);

    LaunchResult result{LaunchOutcome::NotStarted, -1};
    std::string problem;
    const bool unpacked = PutModsBeside(state, host, target, choice.ModRows, problem);
    RemoveArchiver(state);
    const std::optional<std::string> levelName = LevelCutFileName(choice.Row.LevelFile);
    const std::string copy = ModPath(state, target.PackageFileName);
    std::optional<std::string> package;
    // The first failure decides the problem; only a mod failure sets ModFailed, the others keep
    // NotStarted and fill problem.
    if (!unpacked) {
        result.Outcome = LaunchOutcome::ModFailed;
    } else if (!levelName) {
        problem = "The level file name \"" + choice.Row.LevelFile +
                  "\" names no file that can be written into the mod folder.";
    } else if (!(package = platform::ReadWholeFile(copy))) {
        problem = "The copy of the episode " + copy + " could not be read.";
    } else {
        const std::int64_t offset = choice.Row.DataOffset, length = choice.Row.DataLength;
        const double packageLength = static_cast<double>(package->size());
        const ThingLimitChoice limit{choice.BoxEnabled, choice.BoxTicked,
                                     state.EngineLimitFlags[GameIndex(target.Game)]};
        const std::string level =
            CutLevel(*package, offset, length, limit, [&](std::int64_t at, std::size_t lineLength) {
                // share is the part of the level's bytes already cut, 1 when the length is 0 so
                // nothing is divided by zero; with offset 1000, length 500 and at 1250 it is 0.5,
                // while the bar shows at over the whole package, 0.125 for a 10000-byte copy.
                const double share =
                    length > 0 ? static_cast<double>(at - offset) / static_cast<double>(length) : 1;
                host.PaintProgress(
                    static_cast<double>(at) / packageLength, static_cast<int>(offset % 255),
                    static_cast<int>(lineLength), static_cast<int>(length % 255),
                    "Copying Over " + std::string(text::TrimBlanks(text::PercentPicture(share))));
            });
        const std::string levelPath = platform::JoinPath(jklFolder, *levelName);
        const std::string episodePath = ModPath(state, "episode.jk");
        std::string why;
        // The episode file is written only after the level file was written, each through an
        // atomic write.
        if (!platform::WriteFileAtomic(levelPath, level, &why))
            problem = "The level could not be written to " + levelPath + " (" + why + ").";
        else if (!platform::WriteFileAtomic(
                     episodePath, OneLevelEpisodeFile(choice.EpisodeName, *levelName), &why))
            problem = "The episode file could not be written to " + episodePath + " (" + why + ").";
    }
    host.HideLoading();
    if (problem.empty()) {
        // The engine that can start straight into the level is told which one; the episode is
        // the installed package, whose copy the mod folder also holds.
        const std::string_view file = target.PackageFileName;
        // The episode is the package file name without its last extension, MyEp.gob giving MyEp; a
        // name without a dot is kept whole.
        const LevelStart start{std::string(file.substr(0, file.rfind('.'))), *levelName};
        result = RunGame(state, host, target.Game, true, start);
    } else {
        host.ShowMessage(problem + " " + std::string(GameTitle(target.Game)) + " was not started.",
                         "Gobshelf");
    }
    host.HideLoading();
    (void)RemoveFolderPatiently(jklFolder, host, ask);
    RemoveArchiver(state);
    return result;
}

} // namespace gobshelf
