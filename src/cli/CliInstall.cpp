/*
 * Runs the install and uninstall commands. Each one checks its operands and the game's executable,
 * makes a scratch folder for the archiver, builds the session state and takes the levels-folder
 * lock before anything moves. Install unpacks one stored single or multiplayer package through
 * ExtractLevel. Uninstall finds an installed episode by its name and hands it to RemoveLevel. Both
 * end in Finish, which prints the host's messages and, unless the pass was refused, the same
 * catalogue and installed-episode lines as refresh.
 */
#include "catalogue/CatalogueFile.h"
#include "catalogue/Episode.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolder.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "launch/GameLaunch.h"
#include "launch/InstallEpisode.h"
#include "launch/PackageTree.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf::cli {

namespace {

// After the pass that ends an install or uninstall: the lines refresh prints, and the status.
int Finish(const MoveResult& result, const AppState& state, const CliHost& host, std::ostream& out,
           std::ostream& err) {
    host.PrintMessages(err);
    // When the pass was refused, the catalogue and installed lines are skipped and only the
    // messages are printed.
    if (!result.Pass.Refused) {
        PrintCatalogue(out, state.Catalogue);
        PrintInstalledEpisodes(out, state.InstalledEpisodes);
    }
    // Any outcome other than Done gives kExitSomeFailed, and that includes Declined, so a declined
    // install exits 1.
    return result.Outcome == MoveOutcome::Done ? kExitOk : kExitSomeFailed;
}

// Problems found before anything is touched return kExitError: arguments, an unknown package, its
// kind or a missing executable. A failed lock or a failed extraction pass returns kExitSomeFailed.
int RunInstall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // --overwrite is the only flag. The operands are GAME and ARCHIVENAME, and Operands[1] is the
    // archive name used in the messages.
    const auto parsed = ParseCommandArguments("install", args, {{"--overwrite"}, {}, 2}, err);
    if (!parsed) return kExitError;
    const auto target = FindStoredPackage("install", *parsed, err);
    if (!target) return kExitError;
    const PackageEntry& entry = target->Catalogue[GameIndex(target->Game)][target->Row];
    // Only single and multiplayer kinds go on. A mod is refused with a pointer to launch --mod,
    // and a package of no kind is refused too.
    const LevelKind kind = KindOfLevelType(entry.LevelType);
    if (kind == LevelKind::Mod) {
        ReportError(err, "install: " + parsed->Operands[1] +
                             " is a mod; mods are not installed; start the game with launch --mod");
        return kExitError;
    }
    if (kind == LevelKind::None) {
        ReportError(err, "install: " + parsed->Operands[1] +
                             " is neither a single nor a multiplayer package, so it is not "
                             "installed.");
        return kExitError;
    }
    // The executable is checked before the scratch folder or the lock are made, so a game without
    // one fails without touching the levels folder.
    if (!RequireExecutable("install", *parsed, target->Game, err)) return kExitError;

    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "install: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(parsed->Paths, scratch.Path());
    LevelsFolderLock lock;
    // The lock is held until the function returns, so it covers the extraction and the catalogue
    // pass. Failing to take it exits 1, not 2.
    if (!LockLevels("install", state.LevelsFolder, lock, err)) return kExitSomeFailed;
    // The state takes the catalogue the package was found in, so ItemKey(game, row) names the same
    // entry that ExtractLevel works on.
    state.Catalogue = target->Catalogue;
    const bool overwrite = parsed->Has("--overwrite");
    std::vector<std::string> differing;
    CliHost host;
    // The callback gets the names of files already in the Episode folder whose bytes differ. It
    // keeps them for the message below and answers with the --overwrite flag, so without that flag
    // the pass is declined.
    const MoveResult result = ExtractLevel(state, host, ItemKey(target->Game, target->Row),
                                           [&](const std::vector<std::string>& names) {
                                               differing = names;
                                               return overwrite;
                                           },
                                           {});
    const int status = Finish(result, state, host, out, err);
    // A declined install names the differing files, joined by a comma and a blank: {a.jkl, b.mat}
    // gives "a.jkl, b.mat".
    if (result.Outcome == MoveOutcome::Declined) {
        std::string list;
        for (const std::string& name : differing)
            list += (list.empty() ? "" : ", ") + name;
        ReportError(err, "install: nothing was installed: these files differ from the package's "
                         "and would be overwritten: " +
                             list + "; give --overwrite to replace them.");
    }
    return status;
}

int RunUninstall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseCommandArguments("uninstall", args, {{}, {}, 2}, err);
    if (!parsed) return kExitError;
    const auto game = ParseGameOperand("uninstall", *parsed, err);
    if (!game) return kExitError;
    // A levels folder must be given or set, since the episode is copied back into it. This is
    // checked even before the executable.
    if (parsed->Paths.Levels.empty()) {
        ReportNoLevelsFolder(err, "uninstall");
        return kExitError;
    }
    if (!RequireExecutable("uninstall", *parsed, *game, err)) return kExitError;

    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "uninstall: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(parsed->Paths, scratch.Path());
    LevelsFolderLock lock;
    if (!LockLevels("uninstall", state.LevelsFolder, lock, err)) return kExitSomeFailed;
    // The installed episodes are scanned through a NullHost, so the lookup prints nothing. Only
    // the host given to RemoveLevel reports.
    NullHost quiet;
    ScanInstalledEpisodes(state, quiet);
    const auto& installed = state.InstalledEpisodes[GameIndex(*game)];
    const std::string& wanted = parsed->Operands[1];
    // A linear search compares both names trimmed of blanks and without letter case, so " Foo.GOB
    // " matches an installed foo.gob. The first match wins, and its index becomes the row of
    // ItemKey.
    std::size_t row = 0;
    while (row < installed.size() &&
           !text::IEquals(text::TrimBlanks(installed[row].FileName), text::TrimBlanks(wanted)))
        ++row;
    // Running off the end means no installed episode has that name. That is an argument error (2),
    // not a failed move.
    if (row == installed.size()) {
        ReportError(err, "uninstall: no episode called \"" + wanted + "\" is installed for " +
                             std::string(GameTitle(*game)) +
                             "; the INSTALLED lines of refresh name them.");
        return kExitError;
    }
    CliHost host;
    const MoveResult result = RemoveLevel(state, host, ItemKey(*game, row), {});
    return Finish(result, state, host, out, err);
}

} // namespace

const CliCommand kInstallCommand{
    "install",
    "install a stored package into its game's Episode folder",
    "Usage: gobshelf-cli install GAME ARCHIVENAME [--overwrite] [--levels DIR] [--jk EXE]\n"
    "                            [--mots EXE]\n"
    "\n"
    "Unpacks the stored single or multiplayer package ARCHIVENAME of GAME (JK or MotS, any\n"
    "case) into the game's Episode folder, as the desktop program's install button does, then\n"
    "runs the catalogue pass and prints the same lines as refresh. ARCHIVENAME is written as\n"
    "list prints it (letters in any case, \\ or /). Folder names inside the archive are\n"
    "dropped. A file already in the Episode folder with other bytes is not overwritten unless\n"
    "--overwrite is given; one with the same bytes is fine.\n"
    "\n"
    "Paths not given are taken from the settings the desktop program keeps.\n"
    "\n"
    "Exit status: 0; 1 when the archive could not be unpacked or a file would be\n"
    "overwritten (standard error says which); 2 for an unknown package, a mod, a game without\n"
    "its executable, or wrong arguments.\n",
    RunInstall,
    true,
};

const CliCommand kUninstallCommand{
    "uninstall",
    "move an installed episode back into the levels folder",
    "Usage: gobshelf-cli uninstall GAME FILENAME [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Copies the installed package FILENAME (as the INSTALLED lines of refresh print it, any\n"
    "case) from the Episode folder of GAME (JK or MotS) back into the levels folder, under a\n"
    "free name, deletes it from the Episode folder once the copy is complete, then runs the\n"
    "catalogue pass, which files it away again, and prints the same lines as refresh.\n"
    "\n"
    "Paths not given are taken from the settings the desktop program keeps.\n"
    "\n"
    "Exit status: 0; 1 when the package could not be moved (it then stays installed); 2 for\n"
    "an episode that is not installed, a game without its executable, or wrong arguments.\n",
    RunUninstall,
    true,
};

} // namespace gobshelf::cli
