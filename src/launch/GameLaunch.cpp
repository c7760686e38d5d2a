/*
 * Works out how to start a game executable (directly, through Wine or through Steam) and which
 * arguments and -path value it gets, then runs it and waits for it to end. MakeGameCommand fills a
 * GameCommand with the runner, working folder, environment and OpenJKDF2's extra arguments.
 * RunGame checks that command and, when a mod path is wanted, gets it from ModPathFor. Where
 * ModPathNeedsLink asks for it, a temporary blank-free link folder stands in for the mod folder.
 * LaunchGame and LaunchGameWithMods take the busy guard, and LaunchWithModFolder empties, fills
 * and afterwards removes the shared mod folder around RunGame.
 */
#include "launch/GameLaunch.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolder.h"
#include "core/BusyGuard.h"
#include "core/CatalogueRows.h"
#include "core/GameFolder.h"
#include "installs/InstallSearch.h"
#include "installs/SteamLibraries.h"
#include "launch/ModSet.h"
#include "launch/PackageTree.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "text/Text.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace gobshelf {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The entry name inside ModFolderLink's folder; ModPathFor and ModPathValue join the same name to
// the link folder, so they must agree.
constexpr std::string_view kLinkName = "mod";

// OpenJKDF2 keeps 127 characters of -path and joins file names to it in buffers of 128 bytes:
// a longer value, with the file names inside it, would be cut short.
constexpr std::size_t kLongestOpenJkdf2ModPath = 80;
// It keeps 31 characters of the episode's and the level's names when starting into a level.
constexpr std::size_t kLongestOpenJkdf2StartName = 31;

// Reads two bytes; a missing, unreadable or one-byte file fails the read and gives false, so it is
// taken as not a Windows program.
bool BeginsWithMZ(const std::string& path) {
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    char head[2] = {};
    return in.read(head, 2) && head[0] == 'M' && head[1] == 'Z';
}

// Only spaces and tabs count as blanks.
bool HasBlank(std::string_view s) {
    return s.find_first_of(" \t") != std::string_view::npos;
}

// OpenJKDF2's options that start straight into a single-player level; none where the names
// would not reach it whole (it cuts both at their first dot and splits its line at blanks).
std::vector<std::string> AutostartArguments(const LevelStart& start) {
    // For example, episode "JK" with level "01narshadda.jkl" passes. A level ".jkl" fails because
    // its dot is at position 0, and "a.jkl.bak" fails because the part from the first dot is
    // ".jkl.bak".
    const std::string_view episode = start.Episode, level = start.Level;
    const std::size_t dot = level.find('.');
    const bool fits = !episode.empty() && episode.size() <= kLongestOpenJkdf2StartName &&
                      episode.find('.') == std::string_view::npos && !HasBlank(episode) &&
                      !level.empty() && level.size() <= kLongestOpenJkdf2StartName &&
                      !HasBlank(level) && dot != std::string_view::npos && dot > 0 &&
                      text::IEquals(level.substr(dot), ".jkl");
    // An empty vector adds nothing to Extra.
    if (!fits) return {};
    return {"-autostart", "-sp", "-episode", std::string(episode), "-map", std::string(level)};
}

// The path of target relative to folder, both as the system resolves them; empty where there
// is none (another drive).
std::string RelativeTo(const std::string& target, const std::string& folder) {
    std::error_code ec;
    // The parent of the target is resolved, but not the target itself, so a target that is a link
    // (the "mod" link) stays that link instead of being followed.
    const fs::path from = fs::weakly_canonical(platform::FsPath(folder), ec);
    if (ec) return {};
    const fs::path to = platform::FsPath(target);
    const fs::path parent = fs::weakly_canonical(to.parent_path(), ec);
    if (ec) return {};
    const fs::path relative = (parent / to.filename()).lexically_relative(from);
    // lexically_relative gives an empty path where no relative form exists; the caller then falls
    // back on the absolute path.
    if (relative.empty()) return {};
    fs::path native = relative;
    return platform::FromFsPath(native.make_preferred());
}

std::string WithTrailingSeparator(std::string folder) {
    // An empty folder becomes the lone separator.
    if (folder.empty() || folder.back() != platform::Separator()) folder += platform::Separator();
    return folder;
}

// A blank-free folder holding a link "mod" to the mod folder, for a game under Wine whose mod
// folder's path has blanks; removed with its link when it goes out of scope.
class ModFolderLink {
public:
    explicit ModFolderLink(const std::string& modFolder) {
        std::string parent = platform::TempFolder();
        // The aim is a blank-free path, so a temporary folder with a blank in its path is replaced
        // by /tmp.
        if (HasBlank(parent)) parent = "/tmp";
        const auto folder = platform::MakeTempFolder(parent, "gobshelf-mod-");
        // On any failure folder_ stays empty, which RunGame reads through Folder() as no link
        // made.
        if (!folder || HasBlank(*folder)) {
            if (folder) (void)platform::RemoveTree(*folder); // empty; a leftover harms nothing
            return;
        }
        std::error_code ec;
        // With an error_code this call reports failure instead of throwing; the folder just made
        // is then removed.
        std::filesystem::create_directory_symlink(modFolder, platform::JoinPath(*folder, kLinkName),
                                                  ec);
        if (ec) {
            (void)platform::RemoveTree(*folder); // empty; a leftover harms nothing
            return;
        }
        // folder_ is set only once the link exists, so the destructor removes only a finished link
        // folder.
        folder_ = *folder;
    }
    ~ModFolderLink() {
        // RemoveTree takes the link away without following it into the mod folder; a folder
        // left in the temporary folder harms nothing.
        if (!folder_.empty()) (void)platform::RemoveTree(folder_);
    }
    ModFolderLink(const ModFolderLink&) = delete;
    ModFolderLink& operator=(const ModFolderLink&) = delete;
    // Empty when the link could not be made.
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// Whether the game can be started here; tells the player why not.
bool CheckGameCanStart(const GameCommand& command, GameKind game, Host& host) {
    // Only the executable's existence is checked here; a file that exists but cannot run shows up
    // when RunProcess fails to start it.
    if (!platform::FileExists(command.Executable)) {
        host.ShowMessage(std::string(GameTitle(game)) + " cannot be started: its program " +
                             command.Executable + " is not there.",
                         "Gobshelf");
        return false;
    }
    // Wine is empty when MakeGameCommand found no "wine" on PATH.
    if (command.Runner == GameRunner::Wine && command.Wine.empty()) {
        host.ShowMessage(std::string(GameTitle(game)) +
                             " is a Windows program, and Gobshelf starts it through Wine on "
                             "this system, but no program called \"wine\" was found. Install "
                             "Wine and launch again.",
                         "Gobshelf");
        return false;
    }
    return true;
}

} // namespace

std::string_view GameTitle(GameKind game) {
    // Any value other than JK gives the Mysteries of the Sith title.
    return game == GameKind::JK ? "Jedi Knight" : "Mysteries of the Sith";
}

const std::string& GameExePath(const ShellState& shell, GameKind game) {
    return game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
}

std::string ModFolderPath(const ShellState& shell) {
    // An empty DataFolder falls back to ProgramFolder.
    const std::string& folder = shell.DataFolder.empty() ? shell.ProgramFolder : shell.DataFolder;
    return platform::JoinPath(folder, "mod");
}

std::vector<std::string> GameArguments(const std::optional<std::string>& modPath) {
    std::vector<std::string> arguments = {"-debug", "con",      "-verbose",
                                          "2",      "-devmode", "-windowgui"};
    if (modPath) {
        arguments.emplace_back("-path");
        arguments.push_back(*modPath);
    }
    return arguments;
}

std::string_view RunnerWord(GameRunner runner) {
    switch (runner) {
    case GameRunner::Direct:
        return "direct";
    case GameRunner::Wine:
        return "wine";
    case GameRunner::Steam:
        return "steam";
    }
    // Reached only for a value outside the three enumerators.
    return "direct";
}

GameRunner RunnerForExecutable(const std::string& exePath) {
    // On Windows the file is not even opened.
    if (kWindows) return GameRunner::Direct;
    return BeginsWithMZ(exePath) ? GameRunner::Wine : GameRunner::Direct;
}

std::string WineDrivePath(std::string_view absolutePath) {
    // "/a/b" becomes "Z:\a\b". "/" already gives "Z:\" through the loop, and an empty path gets
    // its backslash from the size check below.
    std::string out = "Z:";
    for (char c : absolutePath)
        out += c == '/' ? '\\' : c;
    if (out.size() == 2) out += '\\'; // the root itself
    return out;
}

void GameCommand::SetModPath(const std::optional<std::string>& modPath) {
    // Arguments is rebuilt from scratch, so a second call replaces the earlier -path and does not
    // add Extra twice.
    Arguments = GameArguments(modPath);
    Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
}

std::vector<std::string> GameCommand::Argv() const {
    std::vector<std::string> argv;
    if (Runner == GameRunner::Steam) {
        // Under Steam the executable is not in argv; Steam starts the game by its app id.
        argv = {Steam, "-applaunch", SteamAppId};
    } else {
        if (Runner == GameRunner::Wine) argv.push_back(Wine);
        argv.push_back(Executable);
    }
    argv.insert(argv.end(), Arguments.begin(), Arguments.end());
    return argv;
}

std::string GameCommand::CommandLine() const {
    // Both Wine and Steam runners show the executable in its Z: form.
    const std::string program =
        Runner == GameRunner::Direct ? Executable : WineDrivePath(Executable);
    return RenderCommandLine(program, Arguments, ArgumentQuoting::None);
}

GameCommand MakeGameCommand(const ShellState& shell, GameKind game,
                            const std::optional<std::string>& modPath,
                            const std::optional<LevelStart>& levelStart) {
    GameCommand command;
    command.Executable = platform::AbsolutePath(GameExePath(shell, game));
    std::string folder = GameFolderOf(command.Executable);
    // Only an executable whose last name part is recognised as OpenJKDF2 gets a data folder other
    // than GameFolderOf's, plus the MotS flag and any autostart arguments.
    if (IsOpenJkdf2ProgramName(text::LastNamePart(command.Executable))) {
        // It reads the game from the folder it starts in, and is told which game it is.
        command.Engine = GameEngine::OpenJkdf2;
        folder = GameDataFolder(command.Executable, game);
        if (game == GameKind::MotS) command.Extra.emplace_back("-motsCompat");
        if (levelStart)
            for (std::string& argument : AutostartArguments(*levelStart))
                command.Extra.push_back(std::move(argument));
    }
    if (kWindows) folder = platform::ShortPath(folder);
    command.WorkingFolder = WithTrailingSeparator(folder);
    // OpenJKDF2 always runs directly, even when its file begins with MZ.
    command.Runner = command.Engine == GameEngine::OpenJkdf2
                         ? GameRunner::Direct
                         : RunnerForExecutable(command.Executable);
    if (command.Runner == GameRunner::Wine) {
        std::string prefix;
        // A Steam install with "steam" on PATH switches the runner to Steam and sets no
        // WINEPREFIX. Without "steam", Proton's prefix is used only when that folder exists;
        // otherwise Wine runs with no WINEPREFIX set.
        if (const auto steam = SteamInstallOfProgram(command.Executable)) {
            if (const auto program = platform::FindOnPath("steam")) {
                command.Runner = GameRunner::Steam;
                command.Steam = *program;
                command.SteamAppId = steam->AppId;
            } else if (platform::FolderExists(SteamPrefixPath(*steam))) {
                prefix = SteamPrefixPath(*steam);
            }
        } else {
            prefix = WinePrefixOf(command.Executable);
        }
        if (!prefix.empty()) command.Environment.emplace_back("WINEPREFIX", prefix);
    }
    // Asked again because the block above may have switched to Steam. Wine stays empty when it is
    // not on PATH, which CheckGameCanStart reports.
    if (command.Runner == GameRunner::Wine)
        command.Wine = platform::FindOnPath("wine").value_or(std::string());
    // Extra is complete by now, so SetModPath appends it after any -path.
    command.SetModPath(modPath);
    return command;
}

std::string ModPathFor(const GameCommand& command, const std::string& modFolder,
                       const std::string& linkFolder) {
    // For the original engine the link folder is passed on; ModPathValue uses it only under Wine
    // and only when the Z: form would hold a blank.
    if (command.Engine != GameEngine::OpenJkdf2)
        return ModPathValue(modFolder,
                            command.Runner == GameRunner::Steam ? GameRunner::Wine : command.Runner,
                            linkFolder);
    const std::string target = linkFolder.empty() ? platform::AbsolutePath(modFolder)
                                                  : platform::JoinPath(linkFolder, kLinkName);
    // The link's "mod" entry, or else the absolute mod folder, is expressed relative to the
    // working folder, which for OpenJKDF2 is its data folder.
    std::string value = RelativeTo(target, command.WorkingFolder);
    // Where no relative form exists, the absolute target is used, in its short form on Windows.
    if (value.empty()) value = kWindows ? platform::ShortPath(target) : target;
    // Trailing separators are stripped, but a value of three characters or fewer is left alone, so
    // a root such as "Z:\" or "C:\" keeps its separator.
    while (value.size() > 3 && (value.back() == '\\' || value.back() == '/'))
        value.pop_back();
    return value;
}

bool ModPathNeedsLink(const GameCommand& command, std::string_view value) {
    if (command.Engine == GameEngine::OpenJkdf2)
        return HasBlank(value) || value.size() > kLongestOpenJkdf2ModPath;
    return command.Runner != GameRunner::Direct && !kWindows && HasBlank(value);
}

std::string ModPathValue(const std::string& modFolder, GameRunner runner,
                         const std::string& linkFolder) {
    std::string value;
    if (kWindows) {
        value = platform::ShortPath(modFolder);
    } else if (runner == GameRunner::Wine) {
        value = WineDrivePath(platform::AbsolutePath(modFolder));
        if (HasBlank(value) && !linkFolder.empty())
            value = WineDrivePath(platform::JoinPath(linkFolder, kLinkName));
    } else {
        value = platform::AbsolutePath(modFolder);
    }
    value = std::string(text::TrimBlanks(value));
    while (value.size() > 3 && (value.back() == '\\' || value.back() == '/'))
        value.pop_back();
    return value;
}

std::optional<int> SelectedModRow(GameKind game, std::string_view key,
                                  const std::optional<std::string>& parentKey) {
    // Only a node whose parent key equals this game's mod category key yields a row, and RowOfKey
    // may still give none.
    if (!parentKey || *parentKey != CategoryKey(game, LevelKind::Mod)) return std::nullopt;
    return RowOfKey(key);
}

bool ExtractModArchive(AppState& state, Host& host, GameKind game, int row, std::string& problem) {
    // The row is looked up again at launch; null means the catalogue no longer holds it.
    const PackageEntry* chosen = CatalogueRow(state, game, row);
    if (!chosen) {
        problem = "The mod chosen is no longer in the list; refresh the lists and choose again.";
        return false;
    }
    const PackageEntry& entry = *chosen;
    const std::string name(text::TrimBlanks(entry.ArchiveName));
    // The name is checked before it is joined to the levels folder, so a name that would lead
    // outside it is refused without running the archiver.
    if (!IsSafeArchiveName(name)) {
        problem = "The mod \"" + entry.EpisodeName + "\" has an archive name (" + name +
                  ") that does not lie in the levels folder, so it was not unpacked.";
        return false;
    }
    const std::string archive = ArchivePath(state.LevelsFolder, game, name);
    // Code 0 is success, a negative code means the archiver could not be run, and any other code
    // is the archiver's exit code.
    const int code = RunArchiver(state, host, UnpackArguments(archive),
                                 WithTrailingSeparator(ModFolderPath(state)));
    if (code == 0) return true;
    problem = "The mod \"" + entry.EpisodeName + "\" could not be unpacked from " + archive +
              (code < 0 ? " (the archiver could not be run)."
                        : " (the archiver ended with code " + std::to_string(code) + ").");
    return false;
}

LaunchResult RunGame(AppState& state, Host& host, GameKind game, bool useModFolder,
                     const std::optional<LevelStart>& levelStart) {
    GameCommand command = MakeGameCommand(state, game, std::nullopt, levelStart);
    // Checked before any link is made, so nothing is created for a game that cannot start.
    if (!CheckGameCanStart(command, game, host)) return {LaunchOutcome::NotStarted, -1};

    // The link lives until RunGame returns, so its folder stays while the game runs and its
    // destructor then removes it.
    std::optional<ModFolderLink> link;
    if (useModFolder) {
        const std::string modFolder = ModFolderPath(state);
        // The value is first worked out without a link; only when it needs one is the link made
        // and the value worked out again through it.
        std::string value = ModPathFor(command, modFolder);
        if (ModPathNeedsLink(command, value)) {
            link.emplace(modFolder);
            if (link->Folder().empty()) {
                host.ShowMessage("Gobshelf could not make a link to the mod folder " + modFolder +
                                     " in a place without blanks, which " +
                                     std::string(GameTitle(game)) +
                                     " needs to find it, so the game was not started.",
                                 "Gobshelf");
                return {LaunchOutcome::NotStarted, -1};
            }
            value = ModPathFor(command, modFolder, link->Folder());
        }
        command.SetModPath(value);
    }

    platform::ProcessOptions options;
    options.WorkingFolder = command.WorkingFolder;
    options.Environment = command.Environment;
    options.WhileWaiting = [&host] { host.ProcessPendingEvents(); };
    options.CommandLine = command.CommandLine(); // what the game reads on Windows
    // RunProcess waits for the game, calling WhileWaiting so the windows keep painting; an exit
    // code is returned only when the process started.
    const platform::ProcessResult result = platform::RunProcess(command.Argv(), options);
    if (!result.Started) {
        host.ShowMessage(std::string(GameTitle(game)) + " could not be started (" +
                             command.Argv().front() + ").",
                         "Gobshelf");
        return {LaunchOutcome::NotStarted, -1};
    }
    return {LaunchOutcome::Ran, result.ExitCode};
}

namespace {

// A launch with mods: the mod folder emptied (whatever an earlier run left behind would be mixed
// into the mods), filled by fill, the game run with it and the folder removed again. When fill
// fails the game is not started and the player is told why. The busy guard is the caller's.
LaunchResult LaunchWithModFolder(AppState& state, Host& host, GameKind game,
                                 const std::function<bool(std::string& problem)>& fill) {
    // Nothing is unpacked for a game that cannot start anyway.
    if (!CheckGameCanStart(MakeGameCommand(state, game, std::nullopt), game, host))
        return {LaunchOutcome::NotStarted, -1};
    const std::string modFolder = ModFolderPath(state);
    // RemoveTree followed by MakeFolder leaves the folder empty; if either fails, fill never runs.
    if (!platform::RemoveTree(modFolder) || !platform::MakeFolder(modFolder)) {
        host.ShowMessage("Gobshelf could not empty the mod folder " + modFolder + ", so " +
                             std::string(GameTitle(game)) + " was not started.",
                         "Gobshelf");
        return {LaunchOutcome::NotStarted, -1};
    }
    std::string problem;
    if (!fill(problem)) {
        // No half-filled mod is left; should it stay, the next launch empties it first.
        (void)platform::RemoveTree(modFolder);
        host.ShowMessage(problem + " " + std::string(GameTitle(game)) + " was not started.",
                         "Gobshelf");
        return {LaunchOutcome::ModFailed, -1};
    }
    // RunGame starts the game with ModFolder after -path and no level start.
    const LaunchResult result = RunGame(state, host, game, true);
    (void)platform::RemoveTree(modFolder); // a leftover is emptied before the next launch
    return result;
}

} // namespace

LaunchResult LaunchGame(AppState& state, Host& host, GameKind game, std::optional<int> modRow) {
    const BusyGuard busy(state);
    if (!busy) return {LaunchOutcome::Refused, -1};
    // Without a mod row, neither the mod folder nor the archiver is touched.
    if (!modRow) return RunGame(state, host, game, false);
    return LaunchWithModFolder(state, host, game, [&](std::string& problem) {
        (void)WriteArchiver(state); // a failure shows as the archiver's own below
        const bool unpacked = ExtractModArchive(state, host, game, *modRow, problem);
        // The archiver is removed whether or not unpacking succeeded.
        RemoveArchiver(state);
        return unpacked;
    });
}

LaunchResult LaunchGameWithMods(AppState& state, Host& host, GameKind game,
                                const std::vector<int>& modRows) {
    // Zero or one row goes through LaunchGame, which takes the guard itself. The guard here is
    // taken only after that branch, so it is never held twice.
    if (modRows.size() < 2)
        return LaunchGame(state, host, game,
                          modRows.empty() ? std::nullopt : std::optional<int>(modRows.front()));
    const BusyGuard busy(state);
    if (!busy) return {LaunchOutcome::Refused, -1};
    return LaunchWithModFolder(state, host, game, [&](std::string& problem) {
        state.ProgressBase = 0;
        host.ShowLoading(0);
        // The loading window is hidden again before fill returns, so any failure message and the
        // game itself come with it closed.
        host.PaintProgress(0, 0, 127, 255, "Putting the mods together...");
        const bool prepared = PrepareModSet(state, game, modRows, {}, problem);
        host.HideLoading();
        return prepared;
    });
}

} // namespace gobshelf
