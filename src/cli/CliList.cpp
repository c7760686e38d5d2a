/*
 * Runs the list command, which prints the catalogue held in the levels folder's listing file
 * without changing anything. It checks the folder, then looks at what kind of entry the listing
 * path is and reads it only when it is a regular file. It parses the file through a NullHost, so
 * lines that cannot be read are dropped silently, and prints whatever entries result.
 */
#include "catalogue/CatalogueFile.h"
#include "catalogue/LevelsFolder.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

namespace {

int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseCatalogueOptions("list", args, err);
    if (!options) return kExitError;
    // Any non-empty problem text from LevelsFolderProblem stops the command, with that text given
    // as the reason.
    if (const std::string problem = LevelsFolderProblem(options->Levels); !problem.empty()) {
        ReportError(err, "list: " + problem + ".");
        return kExitError;
    }
    const std::string path = ListingPath(options->Levels);
    PackageCatalogue catalogue;
    // The kind is checked before any reading. A special entry is refused and a regular file is
    // read. Any other kind leaves the catalogue empty, so nothing is printed and the exit status
    // is 0.
    const platform::EntryKind kind = platform::KindOfEntry(path);
    if (kind == platform::EntryKind::Special) {
        // Reading a pipe would wait for a writer for ever.
        ReportError(err, "list: " + path +
                             " is not a regular file (a pipe, a device or a link that leads "
                             "nowhere); it was not read.");
        return kExitError;
    }
    if (kind == platform::EntryKind::RegularFile) {
        const std::optional<std::string> data = platform::ReadWholeFile(path);
        if (!data) {
            ReportError(err, "list: could not read " + path + ".");
            return kExitError;
        }
        NullHost quiet;
        ReadCatalogueFile(*data, catalogue, quiet);
    }
    PrintCatalogue(out, catalogue);
    return kExitOk;
}

} // namespace

const CliCommand kListCommand{
    "list",
    "print the catalogue as .listing holds it, changing nothing",
    "Usage: gobshelf-cli list [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Prints the packages the catalogue file DIR/.listing records, one line per entry in the\n"
    "file's order, Jedi Knight's first:\n"
    "  GAME<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME<TAB>LEVELTYPE\n"
    "GAME is JK or MotS; KIND is mod, single, multi or none; ARCHIVENAME is the archive's path\n"
    "below DIR/JK or DIR/MotS, with backslashes as stored. Lines of the file that cannot be read\n"
    "are left out. Nothing is written. A folder without .listing lists nothing.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "A path not given is taken from the settings the desktop program keeps; EXE are accepted\n"
    "as by every command and not needed here.\n"
    "\n"
    "Exit status: 0, or 2 when DIR is not an existing folder or .listing cannot be read (or\n"
    "is a pipe or a device, which is never read).\n",
    RunList,
    true,
};

} // namespace gobshelf::cli
