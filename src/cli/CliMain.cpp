/*
 * Dispatches the command line to one of the commands in kCommands, whose order is also the order
 * of the program's help. RunCli handles help requests, then looks up the command by its exact name
 * and scans the remaining arguments. "--" ends option handling, and --help or -h prints the
 * command's help. A dash argument to a command that takes no options is refused. Everything else
 * is passed on, in order, to the command's Run.
 */
#include "cli/Cli.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace gobshelf::cli {

namespace {

// Add a command here and in Cli.h; the help and the dispatch follow from this table.
const auto kCommands = std::to_array<const CliCommand*>({
    &kGobCommand,
    &kClassifyCommand,
    &kRefreshCommand,
    &kImportCommand,
    &kListCommand,
    &kInstallCommand,
    &kUninstallCommand,
    &kLaunchCommand,
    &kDetailsCommand,
    &kNotesCommand,
    &kPlayCommand,
    &kPlayLevelCommand,
    &kFindGamesCommand,
    &kModsCommand,
    &kMapCommand,
});

// The match is exact and case-sensitive, the first table entry with that name wins, and nullptr
// means the command is unknown.
const CliCommand* FindCommand(std::string_view name) {
    for (const CliCommand* c : kCommands)
        if (c->Name == name) return c;
    return nullptr;
}

bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

void ProgramHelp(std::ostream& out) {
    out << "Usage: gobshelf-cli COMMAND [ARGUMENTS...]\n"
           "       gobshelf-cli COMMAND --help\n"
           "\n"
           "Looks inside, files, installs and starts Jedi Knight (.GOB) and Mysteries of the Sith\n"
           "(.GOO) packages the way Gobshelf does. --levels DIR, --jk EXE and --mots EXE not "
           "given\n"
           "to a command are taken from the settings the desktop program keeps.\n"
           "\n"
           "Commands:\n";
    for (const CliCommand* c : kCommands) {
        std::string name(c->Name);
        // Names are padded to 12 columns, or to two blanks past a longer name, so the summaries
        // line up. "map" becomes 12 characters, and a 12-letter name becomes 14.
        name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
        out << "  " << name << c->Summary << "\n";
    }
    out << "\n"
           "Put \"--\" before file names that begin with \"-\".\n";
}

} // namespace

void ReportError(std::ostream& err, std::string_view what) {
    err << "gobshelf-cli: ";
    WriteBytes(err, what);
    err << "\n";
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        ReportError(err, "no command given; try \"gobshelf-cli --help\".");
        return kExitError;
    }
    // "help", --help or -h as the first argument prints the whole program help. With a second
    // argument, it prints that command's help instead. Any later arguments are ignored.
    if (IsHelp(args[0]) || args[0] == "help") {
        if (args.size() > 1) {
            if (const CliCommand* c = FindCommand(args[1])) {
                WriteBytes(out, c->Help);
                return kExitOk;
            }
            ReportError(err, "unknown command \"" + args[1] + "\"; try \"gobshelf-cli --help\".");
            return kExitError;
        }
        ProgramHelp(out);
        return kExitOk;
    }
    const CliCommand* command = FindCommand(args[0]);
    if (!command) {
        ReportError(err, "unknown command \"" + args[0] + "\"; try \"gobshelf-cli --help\".");
        return kExitError;
    }

    std::vector<std::string> operands;
    bool optionsEnded = false;
    // The "--" itself is dropped. A lone "-" is never an option, since size > 1 needs a second
    // character. Commands that take options get dashed arguments among the operands and parse them
    // themselves.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && IsHelp(a)) {
            WriteBytes(out, command->Help);
            return kExitOk;
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-' && !command->TakesOptions) {
            ReportError(err, std::string(command->Name) + ": unknown option \"" + a +
                                 "\"; try \"gobshelf-cli " + std::string(command->Name) +
                                 " --help\".");
            return kExitError;
        } else {
            operands.push_back(a);
        }
    }
    return command->Run(operands, out, err);
}

} // namespace gobshelf::cli
