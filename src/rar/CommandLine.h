// The archiver's command line, read the way RAR reads it: switches anywhere before "--",
// then the command, the archive and the files.
#pragma once

#include <string>
#include <vector>

namespace gobshelf::rar {

enum class Overwrite { Ask, Always, Never };

struct Options {
    std::string Command; // "a", "e", "l", "lb", "t" (lower case)
    std::string Archive;
    std::vector<std::string> Files;
    Overwrite OverwriteMode = Overwrite::Ask;
    bool BareNames = false; // -ep, -ep1: store files under their own names without folders
    bool Help = false;
};

// Failure(ExitCommandLine) for anything it does not understand.
Options ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

// Runs one command line (without the program name) and returns the exit code; failures are
// reported as one line on stderr.
[[nodiscard]] int RunRar(const std::vector<std::string>& args);

} // namespace gobshelf::rar
