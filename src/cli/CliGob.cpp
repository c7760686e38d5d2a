#include "catalogue/GobReader.h"
#include "cli/Cli.h"

#include <sstream>

namespace gobshelf::cli {

namespace {

int RunGob(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err) {
    if (operands.size() != 1) {
        ReportError(err, "gob: give exactly one container file; try \"gobshelf-cli gob --help\".");
        return kExitError;
    }
    const std::string& file = operands[0];
    GobReader reader;
    if (!reader.Open(file)) {
        ReportError(err, file + ": " + reader.ErrorText());
        return kExitError;
    }
    // Built whole first, so a container that lists nothing useful prints nothing half-way.
    std::ostringstream listing;
    for (const GobEntry& e : reader.Entries()) {
        listing << e.Offset << '\t' << e.Length << '\t';
        WriteBytes(listing, e.Name);
        listing << '\n';
    }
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
    "\n"
    "Exit status: 0 when listed; 2 when FILE is not a readable container (one line on\n"
    "standard error says why, nothing is printed on standard output) or the arguments are wrong.\n",
    RunGob,
};

} // namespace gobshelf::cli
