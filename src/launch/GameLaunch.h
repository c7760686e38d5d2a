// Starting a game, plainly or with a stored mod: the mod's archive is unpacked into ModFolder,
// the game is told that folder after "-path", and the folder goes again when the game has
// ended.
//
// On a system other than Windows, a game executable that begins with "MZ" is a Windows program
// and runs through Wine ("wine" from PATH): the game then sees every path on Wine's drive Z:,
// which is the root folder. A game inside a Wine prefix runs in that prefix (WINEPREFIX); a
// game in a Steam library is started through Steam ("steam -applaunch APPID ...") where Steam
// is on PATH, else through Wine in the prefix Steam's Proton made for it. OpenJKDF2 runs
// directly from its data folder, with the mod folder given relative to it. Any other
// executable (a native build of the engine) runs directly.
#pragma once

#include "core/AppState.h"
#include "core/Host.h"
#include "core/PackageTypes.h"
#include "installs/ExecutableRecognition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// "Jedi Knight" or "Mysteries of the Sith", as the player reads it.
std::string_view GameTitle(GameKind game);

// The game's executable path as the settings hold it.
const std::string& GameExePath(const ShellState& shell, GameKind game);

// ModFolder: the folder "mod" beside the program's own files (the data folder, which is the
// program's folder wherever that can be written).
std::string ModFolderPath(const ShellState& shell);

// The game's own arguments: -debug con -verbose 2 -devmode -windowgui, then "-path" and
// modPath when given.
std::vector<std::string> GameArguments(const std::optional<std::string>& modPath);

enum class GameRunner {
    Direct, // the executable itself
    Wine,   // wine, with the executable as its first argument
    Steam,  // steam -applaunch APPID, then the game's arguments
};
// "direct", "wine" or "steam".
std::string_view RunnerWord(GameRunner runner);
// Wine for a file that begins with "MZ" on a system other than Windows; Direct otherwise (also
// for a file that cannot be read: starting it then says what is wrong).
GameRunner RunnerForExecutable(const std::string& exePath);

// An absolute path as a program under Wine sees it on drive Z:: "/a/b/mod" is "Z:\a\b\mod".
std::string WineDrivePath(std::string_view absolutePath);

// Where OpenJKDF2 starts straight into one level: the episode container's name without its
// extension, in the game's Episode folder, and the level's file name.
struct LevelStart {
    std::string Episode;
    std::string Level;
};

// How a game is started: the command line Windows gets, and the argument vector started here.
struct GameCommand {
    std::string Executable; // absolute
    std::vector<std::string> Arguments;
    std::string WorkingFolder; // the game folder, with a trailing separator
    GameRunner Runner = GameRunner::Direct;
    GameEngine Engine = GameEngine::Original;
    std::string Wine;       // the wine program, when Runner is Wine
    std::string Steam;      // the steam program, when Runner is Steam
    std::string SteamAppId; // the game's app, when Runner is Steam
    // Set in the game's environment on top of ours (WINEPREFIX).
    std::vector<std::pair<std::string, std::string>> Environment;
    // Arguments after the usual ones: OpenJKDF2's choice of game and level.
    std::vector<std::string> Extra;

    // Sets Arguments: the usual ones, -path and modPath when given, then Extra.
    void SetModPath(const std::optional<std::string>& modPath);
    // What is started: [wine] executable arguments..., or steam -applaunch APPID arguments...
    std::vector<std::string> Argv() const;
    // The game's command line as Windows takes it (the executable quoted, the arguments bare).
    std::string CommandLine() const;
};

// The command for a game; modPath is the value after -path, when there is one. With
// levelStart, OpenJKDF2 is told to start straight into that level where its names allow it
// (the original engine has no such option and shows its menu).
GameCommand MakeGameCommand(const ShellState& shell, GameKind game,
                            const std::optional<std::string>& modPath,
                            const std::optional<LevelStart>& levelStart = std::nullopt);

// The value after -path for the mod folder as the command's game reads it: ModPathValue's for
// the original engine (Steam's as Wine's), and for OpenJKDF2 the folder relative to its data
// folder. Where that would hold a blank or be longer than the engine keeps, linkFolder (a
// blank-free folder holding a link "mod" to the mod folder) stands in for the mod folder.
std::string ModPathFor(const GameCommand& command, const std::string& modFolder,
                       const std::string& linkFolder = {});
// Whether a -path value needs the link: it holds a blank, or is too long for OpenJKDF2.
bool ModPathNeedsLink(const GameCommand& command, std::string_view value);
// The value after -path for a mod folder, as the game's runner sees it, with no blank in it:
// the short form on Windows, the Z: form under Wine, the path itself for a direct run. Where
// the Z: form would hold a blank, linkFolder (a blank-free folder holding a link "mod" to the
// mod folder) stands in for it; without one, the value keeps its blanks.
std::string ModPathValue(const std::string& modFolder, GameRunner runner,
                         const std::string& linkFolder = {});

// The catalogue row of the mod the PackageList selection names for this game: a node whose
// parent is the game's mod category. Nothing for a root, a category or any other item.
std::optional<int> SelectedModRow(GameKind game, std::string_view key,
                                  const std::optional<std::string>& parentKey);

enum class LaunchOutcome {
    Ran,        // the game was started and has ended
    Refused,    // another long operation was running: nothing was done
    NotStarted, // the game could not be started (the player was told why)
    ModFailed,  // the mod could not be unpacked, so the game was not started (told)
};
struct LaunchResult {
    LaunchOutcome Outcome = LaunchOutcome::NotStarted;
    int ExitCode = -1; // the game's, when it ran
};

// Unpacks the archive of the game's catalogue row flat into ModFolder (which must exist) and
// waits for the archiver, keeping the windows painted. The archiver must have been written out.
// False when the archiver did not succeed; problem then says so in the player's words.
bool ExtractModArchive(AppState& state, Host& host, GameKind game, int row, std::string& problem);

// Starts the game, with ModFolder after -path when useModFolder is set, and returns when it has
// ended. A game that cannot be started is told through host.
// levelStart, when given, is the level OpenJKDF2 starts straight into.
LaunchResult RunGame(AppState& state, Host& host, GameKind game, bool useModFolder,
                     const std::optional<LevelStart>& levelStart = std::nullopt);

// What a launch button does: with modRow, that mod of the game is unpacked into an emptied
// ModFolder and the game started with it, and the folder removed when the game has ended;
// without, the game starts plainly. Holds the busy guard throughout. Failures are told through
// host; nothing is started when Wine is needed and missing or the mod could not be unpacked.
LaunchResult LaunchGame(AppState& state, Host& host, GameKind game, std::optional<int> modRow);

// The same with several mods of the game, in the player's order (the first wins where two
// bring a file of one name): they are put together in the emptied ModFolder (see ModSet.h).
// One row is the launch with that mod, none a plain start.
LaunchResult LaunchGameWithMods(AppState& state, Host& host, GameKind game,
                                const std::vector<int>& modRows);

} // namespace gobshelf
