// gobshelf-cli: a table of commands, each in its own file. A command gets its operands (options
// and "--help" already handled by the dispatcher) and the two output streams, and returns the
// exit status.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1; // the command ran, but not every operand succeeded
inline constexpr int kExitError = 2;      // wrong arguments, or the one operand failed

struct CliCommand {
    std::string_view Name;
    std::string_view Summary; // one line in the program's help
    std::string_view Help;    // the full text shown by "gobshelf-cli NAME --help"
    int (*Run)(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err);
    // The command reads its own options ("--levels DIR"): the dispatcher passes them on.
    bool TakesOptions = false;
};

// Writes bytes as they are, without any re-encoding.
inline void WriteBytes(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "gobshelf-cli: " + what, one line on err.
void ReportError(std::ostream& err, std::string_view what);

extern const CliCommand kGobCommand;
extern const CliCommand kFindGamesCommand;
extern const CliCommand kModsCommand;
extern const CliCommand kMapCommand;
extern const CliCommand kClassifyCommand;
extern const CliCommand kRefreshCommand;
extern const CliCommand kImportCommand;
extern const CliCommand kListCommand;
extern const CliCommand kDetailsCommand;
extern const CliCommand kNotesCommand;
extern const CliCommand kInstallCommand;
extern const CliCommand kUninstallCommand;
extern const CliCommand kLaunchCommand;
extern const CliCommand kPlayCommand;
extern const CliCommand kPlayLevelCommand;

// The whole program behind main, with the streams passed in.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace gobshelf::cli
