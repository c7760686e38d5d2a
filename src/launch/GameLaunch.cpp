#include "launch/GameLaunch.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolder.h"
#include "core/BusyGuard.h"
#include "core/CatalogueRows.h"
#include "launch/PackageTree.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "text/Text.h"

#include <filesystem>
#include <fstream>

namespace gobshelf {

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

constexpr std::string_view kLinkName = "mod";

bool BeginsWithMZ(const std::string& path) {
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    char head[2] = {};
    return in.read(head, 2) && head[0] == 'M' && head[1] == 'Z';
}

bool HasBlank(std::string_view s) {
    return s.find(' ') != std::string_view::npos;
}

std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty() || folder.back() != platform::Separator()) folder += platform::Separator();
    return folder;
}

// A blank-free folder holding a link "mod" to the mod folder, for a game under Wine whose mod
// folder's path has blanks; removed with its link when it goes out of scope.
class ModFolderLink {
public:
    explicit ModFolderLink(const std::string& modFolder) {
        std::string parent = platform::TempFolder();
        if (HasBlank(parent)) parent = "/tmp";
        const auto folder = platform::MakeTempFolder(parent, "gobshelf-mod-");
        if (!folder || HasBlank(*folder)) {
            if (folder) (void)platform::RemoveTree(*folder); // empty; a leftover harms nothing
            return;
        }
        std::error_code ec;
        std::filesystem::create_directory_symlink(modFolder, platform::JoinPath(*folder, kLinkName),
                                                  ec);
        if (ec) {
            (void)platform::RemoveTree(*folder); // empty; a leftover harms nothing
            return;
        }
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
    if (!platform::FileExists(command.Executable)) {
        host.ShowMessage(std::string(GameTitle(game)) + " cannot be started: its program " +
                             command.Executable + " is not there.",
                         "Gobshelf");
        return false;
    }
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
    return game == GameKind::JK ? "Jedi Knight" : "Mysteries of the Sith";
}

const std::string& GameExePath(const ShellState& shell, GameKind game) {
    return game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
}

std::string ModFolderPath(const ShellState& shell) {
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

GameRunner RunnerForExecutable(const std::string& exePath) {
    if (kWindows) return GameRunner::Direct;
    return BeginsWithMZ(exePath) ? GameRunner::Wine : GameRunner::Direct;
}

std::string WineDrivePath(std::string_view absolutePath) {
    std::string out = "Z:";
    for (char c : absolutePath)
        out += c == '/' ? '\\' : c;
    if (out.size() == 2) out += '\\'; // the root itself
    return out;
}

std::vector<std::string> GameCommand::Argv() const {
    std::vector<std::string> argv;
    if (Runner == GameRunner::Wine) argv.push_back(Wine);
    argv.push_back(Executable);
    argv.insert(argv.end(), Arguments.begin(), Arguments.end());
    return argv;
}

std::string GameCommand::CommandLine() const {
    const std::string program = Runner == GameRunner::Wine ? WineDrivePath(Executable) : Executable;
    return RenderCommandLine(program, Arguments, ArgumentQuoting::None);
}

GameCommand MakeGameCommand(const ShellState& shell, GameKind game,
                            const std::optional<std::string>& modPath) {
    GameCommand command;
    command.Executable = platform::AbsolutePath(GameExePath(shell, game));
    command.Arguments = GameArguments(modPath);
    std::string folder = GameFolderOf(command.Executable);
    if (kWindows) folder = platform::ShortPath(folder);
    command.WorkingFolder = WithTrailingSeparator(folder);
    command.Runner = RunnerForExecutable(command.Executable);
    if (command.Runner == GameRunner::Wine)
        command.Wine = platform::FindOnPath("wine").value_or(std::string());
    return command;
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
    if (!parentKey || *parentKey != CategoryKey(game, LevelKind::Mod)) return std::nullopt;
    return RowOfKey(key);
}

bool ExtractModArchive(AppState& state, Host& host, GameKind game, int row, std::string& problem) {
    const PackageEntry* chosen = CatalogueRow(state, game, row);
    if (!chosen) {
        problem = "The mod chosen is no longer in the list; refresh the lists and choose again.";
        return false;
    }
    const PackageEntry& entry = *chosen;
    const std::string name(text::TrimBlanks(entry.ArchiveName));
    if (!IsSafeArchiveName(name)) {
        problem = "The mod \"" + entry.EpisodeName + "\" has an archive name (" + name +
                  ") that does not lie in the levels folder, so it was not unpacked.";
        return false;
    }
    const std::string archive = ArchivePath(state.LevelsFolder, game, name);
    const int code = RunArchiver(state, host, UnpackArguments(archive),
                                 WithTrailingSeparator(ModFolderPath(state)));
    if (code == 0) return true;
    problem = "The mod \"" + entry.EpisodeName + "\" could not be unpacked from " + archive +
              (code < 0 ? " (the archiver could not be run)."
                        : " (the archiver ended with code " + std::to_string(code) + ").");
    return false;
}

LaunchResult RunGame(AppState& state, Host& host, GameKind game, bool useModFolder) {
    GameCommand command = MakeGameCommand(state, game, std::nullopt);
    if (!CheckGameCanStart(command, game, host)) return {LaunchOutcome::NotStarted, -1};

    std::optional<ModFolderLink> link;
    if (useModFolder) {
        const std::string modFolder = ModFolderPath(state);
        std::string value = ModPathValue(modFolder, command.Runner);
        if (command.Runner == GameRunner::Wine && HasBlank(value)) {
            link.emplace(modFolder);
            if (link->Folder().empty()) {
                host.ShowMessage("Gobshelf could not make a link to the mod folder " + modFolder +
                                     " in a place without blanks, which " +
                                     std::string(GameTitle(game)) +
                                     " needs under Wine, so the game was not started.",
                                 "Gobshelf");
                return {LaunchOutcome::NotStarted, -1};
            }
            value = ModPathValue(modFolder, command.Runner, link->Folder());
        }
        command.Arguments = GameArguments(value);
    }

    platform::ProcessOptions options;
    options.WorkingFolder = command.WorkingFolder;
    options.WhileWaiting = [&host] { host.ProcessPendingEvents(); };
    options.CommandLine = command.CommandLine(); // what the game reads on Windows
    const platform::ProcessResult result = platform::RunProcess(command.Argv(), options);
    if (!result.Started) {
        host.ShowMessage(std::string(GameTitle(game)) + " could not be started (" +
                             command.Argv().front() + ").",
                         "Gobshelf");
        return {LaunchOutcome::NotStarted, -1};
    }
    return {LaunchOutcome::Ran, result.ExitCode};
}

LaunchResult LaunchGame(AppState& state, Host& host, GameKind game, std::optional<int> modRow) {
    const BusyGuard busy(state);
    if (!busy) return {LaunchOutcome::Refused, -1};
    if (!modRow) return RunGame(state, host, game, false);

    // Nothing is unpacked for a game that cannot start anyway.
    if (!CheckGameCanStart(MakeGameCommand(state, game, std::nullopt), game, host))
        return {LaunchOutcome::NotStarted, -1};

    const std::string modFolder = ModFolderPath(state);
    // Whatever an earlier run left behind would be mixed into this mod.
    if (!platform::RemoveTree(modFolder) || !platform::MakeFolder(modFolder)) {
        host.ShowMessage("Gobshelf could not empty the mod folder " + modFolder + ", so " +
                             std::string(GameTitle(game)) + " was not started.",
                         "Gobshelf");
        return {LaunchOutcome::NotStarted, -1};
    }
    (void)WriteArchiver(state); // a failure shows as the archiver's own below
    std::string problem;
    const bool unpacked = ExtractModArchive(state, host, game, *modRow, problem);
    RemoveArchiver(state);
    if (!unpacked) {
        // No half-filled mod is left; should it stay, the next launch empties it first.
        (void)platform::RemoveTree(modFolder);
        host.ShowMessage(problem + " " + std::string(GameTitle(game)) + " was not started.",
                         "Gobshelf");
        return {LaunchOutcome::ModFailed, -1};
    }
    const LaunchResult result = RunGame(state, host, game, true);
    (void)platform::RemoveTree(modFolder); // a leftover is emptied before the next launch
    return result;
}

} // namespace gobshelf
