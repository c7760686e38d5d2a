// Runs a helper program (unar) without a shell, with no input, and keeps the reason it gives
// on stderr for the message when it fails.
#pragma once

#include <string>
#include <vector>

namespace gobshelf::rar {

struct ProcessResult {
    bool Started = false; // false when the program is not installed
    int ExitCode = -1;    // -1 when it did not end normally
    // What went wrong, from its stderr: the first "Failed! (...)" reason, else the last line.
    std::string Reason;
};

// argv[0] is looked up in PATH.
[[nodiscard]] ProcessResult RunQuietly(const std::vector<std::string>& argv);

} // namespace gobshelf::rar
