/*
 * Implements the classify command. It runs each operand path through ClassifyPackage and prints
 * one tab-separated line per file, in the order given. RunClassify keeps going past a failure, so
 * out always holds one line per file. Whether every file succeeded decides the exit status.
 */
#include "catalogue/Classify.h"
#include "cli/Cli.h"
#include "cli/CliOutput.h"

namespace gobshelf::cli {

namespace {

// One line per file; a file that Gobshelf would not file gets "-" fields and a reason on err.
bool ClassifyOne(const std::string& file, std::ostream& out, std::ostream& err) {
    const Classification classified = ClassifyPackage(file);
    // No Package means the file would not be filed, and Problem holds why. The "-" placeholder
    // line keeps out at one line per operand, so its lines still pair with the files given.
    if (!classified.Package) {
        WriteFields(out, {file, "-", "-", "-", "-", "-"});
        // The file name is escaped here too, so the reason stays on one line of err.
        ReportError(err, EscapeField(file) + ": " + classified.Problem);
        return false;
    }
    const PackageClass& p = *classified.Package;
    WriteFields(out, {file, GameLabel(p.Game), std::to_string(p.Entry.LevelType), KindName(p.Kind),
                      p.Entry.ArchiveName, p.Entry.EpisodeName});
    return true;
}

int RunClassify(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err) {
    // No files at all is an argument error, reported before anything is printed.
    if (operands.empty()) {
        ReportError(err, "classify: give one or more package files; try \"gobshelf-cli classify "
                         "--help\".");
        return kExitError;
    }
    bool all = true;
    for (const std::string& file : operands)
        all = ClassifyOne(file, out, err) && all;
    // For example, three files with one failing give three lines on out, one reason on err and
    // kExitSomeFailed.
    return all ? kExitOk : kExitSomeFailed;
}

} // namespace

// The help text promises the field order ClassifyOne writes, so the two must change together.
const CliCommand kClassifyCommand{
    "classify",
    "show how Gobshelf would file each package",
    "Usage: gobshelf-cli classify FILE...\n"
    "\n"
    "Prints one line per FILE, in the order given:\n"
    "  FILE<TAB>GAME<TAB>LEVELTYPE<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME\n"
    "GAME is JK (.GOB) or MotS (.GOO). LEVELTYPE is the number from the TYPE line of the\n"
    "package's episode.jk, 128 when it has none. KIND is mod, single, multi or none (shown in\n"
    "no group). ARCHIVENAME is the archive the package is stored in, relative to the game's\n"
    "folder (Mods\\FILENAME.rar for a mod); a longer name than 143 bytes (after \"Mods\\\") is\n"
    "cut. EPISODENAME is the title without its quotes, or the file name for a mod, as the\n"
    "catalogue keeps it: byte 255 and line breaks become blanks, blanks at either end are\n"
    "dropped, and every other byte is printed as stored in the package.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a tab as \\x09),\n"
    "and a backslash followed by x and two hex digits as \\x5c, so each entry keeps to one\n"
    "line.\n"
    "\n"
    "A file that Gobshelf would not file (another extension, not a regular file, unreadable or\n"
    "damaged, or a mod whose file name cannot name an archive) gets \"-\" in the five fields\n"
    "after FILE, and one line on standard error says why.\n"
    "\n"
    "Exit status: 0 when every file was classified, 1 when some were not, 2 when the\n"
    "arguments are wrong.\n",
    RunClassify,
};

} // namespace gobshelf::cli
