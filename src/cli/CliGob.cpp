/*
 * Implements the gob command: it opens one container with GobReader and prints each directory
 * entry's offset, length and name, one tab-separated line each, in directory order.
 */
#include "catalogue/GobReader.h"
#include "cli/Cli.h"
#include "cli/CliOutput.h"

#include <sstream>

namespace gobshelf::cli {

namespace {

int RunGob(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err) {
    // Zero or several operands are an argument error.
    if (operands.size() != 1) {
        ReportError(err, "gob: give exactly one container file; try \"gobshelf-cli gob --help\".");
        return kExitError;
    }
    const std::string& file = operands[0];
    GobReader reader;
    // A container that cannot be opened exits with kExitError, not kExitSomeFailed, as the help
    // text says.
    if (!reader.Open(file)) {
        ReportError(err, EscapeField(file) + ": " + reader.ErrorText());
        return kExitError;
    }
    // Built whole first, so a container that lists nothing useful prints nothing half-way.
    std::ostringstream listing;
    // Offset and length are printed in decimal; only the name can need escaping.
    for (const GobEntry& e : reader.Entries())
        WriteFields(listing, {std::to_string(e.Offset), std::to_string(e.Length), e.Name});
    WriteBytes(out, listing.str());
    return kExitOk;
}

} // namespace

const CliCommand kGobCommand{
    "gob",
    "list the entries of a GOB/GOO container",
    "Usage: gobshelf-cli gob FILE\n"
    "\n"
    "Lists the directory of the container FILE, one line per entry in directory order:\n"
    "  OFFSET<TAB>LENGTH<TAB>NAME\n"
    "OFFSET and LENGTH are decimal byte counts; NAME is the entry's name as stored, up to its\n"
    "first NUL byte.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "\n"
    "Exit status: 0 when listed; 2 when FILE is not a readable container (one line on\n"
    "standard error says why, nothing is printed on standard output) or the arguments are wrong.\n",
    RunGob,
};

} // namespace gobshelf::cli
