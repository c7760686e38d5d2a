/*
 * Implements the import command. It checks the levels folder, then sorts the operands into paths
 * to take and paths to reject, and rejected ones do not stop the rest. Under a levels-folder lock
 * it files the taken paths through FileDroppedPackages, as a drop on the window would, and prints
 * the catalogue that results. A rejection or a filing problem only turns the exit status to
 * kExitSomeFailed.
 */
#include "catalogue/CataloguePass.h"
#include "catalogue/DownloadImport.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliSession.h"
#include "core/AppState.h"
#include "launch/DroppedPackages.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

namespace {

int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseCommandArguments("import", args, {{}, {}, 1, true}, err);
    if (!parsed) return kExitError;
    if (parsed->Paths.Levels.empty()) {
        ReportNoLevelsFolder(err, "import");
        return kExitError;
    }
    if (const std::string problem = LevelsFolderProblem(parsed->Paths.Levels); !problem.empty()) {
        ReportError(err, "import: " + problem + "; nothing was imported.");
        return kExitError;
    }

    // A file lying in the levels folder already is filed by the pass as it is.
    const std::string levels =
        platform::FolderOf(platform::JoinPath(platform::AbsolutePath(parsed->Paths.Levels), "x"));
    bool allTaken = true;
    std::vector<std::string> files;
    for (const std::string& operand : parsed->Operands) {
        const std::string path = platform::AbsolutePath(operand);
        if (platform::KindOfEntry(path) == platform::EntryKind::Missing) {
            ReportError(err, "import: " + operand + " does not exist.");
            allTaken = false;
        } else if (platform::FolderOf(path) != levels &&
                   DroppedPackageFiles({path}, parsed->Paths.Levels).empty()) {
            ReportError(err, "import: " + operand +
                                 " is no GOB, GOO, ZIP, 7z or RAR file, nor a folder holding one; "
                                 "it was not taken.");
            allTaken = false;
        } else {
            files.push_back(path);
        }
    }

    // A scratch folder is needed before the state is made; an empty path means none could be made.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "import: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(parsed->Paths, scratch.Path());
    LevelsFolderLock lock;
    // When the lock cannot be taken the run stops with kExitSomeFailed, before anything is filed.
    if (!LockLevels("import", state.LevelsFolder, lock, err)) return kExitSomeFailed;
    CliHost host;
    DropResult result = FileDroppedPackages(state, host, files, {});
    // With nothing to copy (only files lying in the levels folder already) no pass ran yet.
    if (!result.Refused && result.Pass.Rounds == 0) result.Pass = RunCataloguePass(state, host);
    host.PrintMessages(err);
    PrintCatalogue(out, state.Catalogue);
    // kExitOk only when every operand was taken and neither the drop nor the pass left problems or
    // unfiled files.
    return allTaken && result.Problems.empty() && result.Pass.LeftFiles.empty() &&
                   result.Pass.Problems.empty()
               ? kExitOk
               : kExitSomeFailed;
}

} // namespace

const CliCommand kImportCommand{
    "import",
    "copy packages and downloads into the levels folder and file them",
    "Usage: gobshelf-cli import [--levels DIR] [--jk EXE] [--mots EXE] FILE...\n"
    "\n"
    "Copies each FILE into the levels folder DIR and runs the catalogue pass, as dropping the\n"
    "files onto the desktop program's window does. FILE is a level package (.gob, .goo), a\n"
    "download as released (.zip, .7z, .rar: every package inside is filed, with the\n"
    "download's other files, such as its readme and pictures, stored beside it), or a folder\n"
    "holding such files. Your own files stay where they are; only the copies are filed and\n"
    "then deleted.\n"
    "\n"
    "Then prints the catalogue as \"gobshelf-cli refresh\" does. What could not be filed is\n"
    "reported on standard error, with the reason, and stays in the levels folder.\n"
    "\n"
    "Exit status: 0; 1 when some FILE was not taken or not filed; 2 when DIR is not an\n"
    "existing folder or the arguments are wrong.\n",
    RunImport,
    true,
};

} // namespace gobshelf::cli
