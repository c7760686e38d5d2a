/*
 * Implements find-games. It searches the system's usual places for installs of both games and
 * prints one line per install. It can also write the first install of each game into the desktop
 * settings. RunFindGames prints every install before it looks at --use and --replace, so the
 * listing is the same with or without them. UseInstalls then reads the settings file and lets
 * UseFoundInstalls choose the paths on a local ShellState. The file is written again atomically
 * only when something changed.
 */
#include "app/FoundGames.h"
#include "app/Settings.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliOutput.h"
#include "installs/InstallSearch.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

namespace {

// Writes the first install of each game into the settings file's game paths that are empty
// (all of them with replace), keeping every other byte of the file.
int UseInstalls(const InstallSearch& search, bool replace, std::ostream& err) {
    std::string refusal;
    const std::string path =
        DesktopSettingsPath(platform::ProgramFolder(), platform::UserDataFolder(), &refusal);
    // An empty path means there is no settings folder; refusal, when set, says why.
    if (path.empty()) {
        ReportError(err, "find-games: " + (refusal.empty() ? std::string("there is no folder "
                                                                         "Gobshelf's settings can "
                                                                         "be kept in.")
                                                           : refusal));
        return kExitSomeFailed;
    }
    // A missing or unreadable file is parsed as empty text.
    const std::string bytes = platform::FileExists(path)
                                  ? platform::ReadWholeFile(path).value_or(std::string())
                                  : std::string();
    SettingsValues values;
    ParseSettings(bytes, ScreenSize{}, values);
    ShellState shell;
    shell.JKExePath = values.JKExePath;
    shell.MotSExePath = values.MotSExePath;
    // used has one slot per game; a slot holds the install written in, or nothing.
    const auto used = UseFoundInstalls(shell, search, replace);
    // Nothing to change still counts as success, with a note on err.
    if (!used[0] && !used[1]) {
        err << "gobshelf-cli: find-games: the settings already name both games; --replace "
               "replaces them.\n";
        return kExitOk;
    }
    std::string why;
    if (!platform::WriteFileAtomic(path, WithGamePaths(bytes, shell.JKExePath, shell.MotSExePath),
                                   &why)) {
        ReportError(err, "find-games: the settings file " + path + " could not be written (" + why +
                             ").");
        return kExitSomeFailed;
    }
    // Reported only after the write succeeded, so each message names a path the file now holds.
    for (const auto& install : used)
        if (install)
            err << "gobshelf-cli: find-games: " << GameTitle(install->Game) << " is now "
                << install->Executable << "\n";
    return kExitOk;
}

int RunFindGames(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed =
        ParseCommandArguments("find-games", args, {{"--use", "--replace"}, {}, 0}, err);
    if (!parsed) return kExitError;
    const InstallSearch search = FindGameInstalls(PlacesOfThisSystem());
    std::string lines;
    for (const GameInstall& install : search.Installs) {
        const std::string game(GameLabel(install.Game));
        // The fifth field appears only for an install inside a Wine prefix, so a line has four or
        // five fields.
        if (install.WinePrefix.empty())
            AppendFields(lines, {game, SourceWord(install.Source), EngineWord(install.Engine),
                                 install.Executable});
        else
            AppendFields(lines, {game, SourceWord(install.Source), EngineWord(install.Engine),
                                 install.Executable, install.WinePrefix});
    }
    // Written before the search problems and the "none found" report.
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    // Search problems are notes; they never change the exit status.
    for (const std::string& problem : search.Problems)
        err << "gobshelf-cli: find-games: " << problem << "\n";
    if (search.Installs.empty()) {
        ReportError(err, "find-games: neither Jedi Knight nor Mysteries of the Sith was found "
                         "in Steam, GOG, Heroic, Lutris, the usual folders, Wine prefixes or "
                         "OpenJKDF2's data folders.");
        return kExitSomeFailed;
    }
    // --replace alone also writes, just as "--use --replace" does.
    if (parsed->Has("--use") || parsed->Has("--replace"))
        return UseInstalls(search, parsed->Has("--replace"), err);
    return kExitOk;
}

} // namespace

const CliCommand kFindGamesCommand{
    "find-games",
    "list the installs of the games found on this system",
    "Usage: gobshelf-cli find-games [--use] [--replace]\n"
    "\n"
    "Looks for Jedi Knight and Mysteries of the Sith where players have them: Steam's\n"
    "libraries, GOG (the registry on Windows; Heroic's and Lutris's records elsewhere), the\n"
    "usual folders (GOG Games, GOG Galaxy\\Games, LucasArts under Program Files) on each fixed\n"
    "drive and inside every Wine prefix found (~/.wine, WINEPREFIX, Steam's prefixes of the\n"
    "two games, Heroic's and Lutris's), and OpenJKDF2 on PATH or beside a game with its data\n"
    "folder. Prints one install per line, fields separated by a tab:\n"
    "  GAME<TAB>SOURCE<TAB>ENGINE<TAB>EXECUTABLE[<TAB>WINEPREFIX]\n"
    "GAME is JK or MotS; SOURCE steam, gog, heroic, lutris, wine, folder or openjkdf2; ENGINE\n"
    "original or openjkdf2. The first line of each game is the install Gobshelf takes.\n"
    "\n"
    "--use writes the first install of each game into the empty game paths of the desktop\n"
    "program's settings file; --replace also replaces paths already set.\n"
    "\n"
    "Exit status: 0 when one install or more was found; 1 when none was (a sentence on\n"
    "standard error says so) or the settings file could not be written; 2 for wrong\n"
    "arguments.\n",
    RunFindGames,
    true,
};

} // namespace gobshelf::cli
