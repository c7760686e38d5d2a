/*
 * Implements refresh. It parses the paths and checks the levels folder, then makes a scratch
 * folder for the archiver and builds a fresh AppState. It takes the levels-folder lock, runs the
 * whole catalogue pass with a terminal progress line, and prints the collected messages before the
 * catalogue and installed episodes. An unusable levels folder is reported up front, but the pass
 * still runs so the installed episodes are printed; the exit status is then kExitError whatever
 * the pass reported.
 */
#include "catalogue/CataloguePass.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliSession.h"
#include "core/AppState.h"

namespace gobshelf::cli {

namespace {

int RunRefresh(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseCatalogueOptions("refresh", args, err);
    if (!options) return kExitError;
    // An empty problem text means the folder can be used.
    const std::string levelsProblem = LevelsFolderProblem(options->Levels);
    const bool levelsExist = levelsProblem.empty();
    if (!levelsExist)
        ReportError(err, "refresh: " + levelsProblem + "; only the installed episodes were read.");

    // Made before the lock is taken; without it, the command stops with kExitError.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "refresh: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(*options, scratch.Path());
    LevelsFolderLock lock;
    // A refused lock ends with kExitSomeFailed. The lock object lives until RunRefresh returns, so
    // it covers the pass and the printing.
    if (!LockLevels("refresh", state.LevelsFolder, lock, err)) return kExitSomeFailed;

    CliHost host;
    // The progress line is shown from 0 and hidden before the messages are printed, so they do not
    // mix with it on the terminal.
    host.ShowLoading(0.0);
    const CataloguePassReport report = RunCataloguePass(state, host);
    host.HideLoading();
    // Messages go to standard error before the listing goes to standard output.
    host.PrintMessages(err);

    PrintCatalogue(out, state.Catalogue);
    PrintInstalledEpisodes(out, state.InstalledEpisodes);
    // An unusable levels folder decides the exit status ahead of anything the pass reported.
    if (!levelsExist) return kExitError;
    // A catalogue that could not be saved (or a game folder not made) is no success either.
    return report.LeftFiles.empty() && report.Problems.empty() ? kExitOk : kExitSomeFailed;
}

} // namespace

const CliCommand kRefreshCommand{
    "refresh",
    "file dropped packages away and bring .listing up to date",
    "Usage: gobshelf-cli refresh [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Runs the whole catalogue pass on the levels folder DIR, as the desktop program does at\n"
    "its start: GOB and GOO files dropped into DIR are packed into archives under DIR/JK,\n"
    "DIR/JK/Mods, DIR/MotS or DIR/MotS/Mods and deleted once their archive holds them;\n"
    "DIR/.listing is merged, sorted and rewritten; archives it does not name are unpacked and\n"
    "filed again. EXE are the games' executables (JK.EXE, JKM.EXE), whose Episode folders are\n"
    "read for the installed episodes. A path not given is taken from the settings the\n"
    "desktop program keeps.\n"
    "\n"
    "Then prints the catalogue, one line per entry in list order, Jedi Knight's first:\n"
    "  GAME<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME<TAB>LEVELTYPE\n"
    "and one line per installed episode:\n"
    "  INSTALLED<TAB>GAME<TAB>FILENAME<TAB>EPISODENAME\n"
    "GAME is JK or MotS; KIND is mod, single, multi or none. Files that could not be filed\n"
    "stay where they are and are reported on standard error, with the reason.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "\n"
    "Exit status: 0; 1 when some file was left in place or the catalogue could not be\n"
    "brought up to date (.listing or a folder could not be written); 2 when DIR is not an\n"
    "existing folder or the arguments are wrong.\n",
    RunRefresh,
    true,
};

} // namespace gobshelf::cli
