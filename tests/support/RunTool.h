// Running a built program or an installed tool from a test, with no shell in between, and
// collecting what it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gobshelf::support {

struct ToolRun {
    int Code = -1; // the exit code, or -1 when the program did not end normally
    std::string Out;
    std::string Err;
};

struct RunOptions {
    std::string WorkingFolder;
    std::string Path;                // replaces PATH when not empty
    std::uint64_t FileSizeLimit = 0; // when not 0, longer files cannot be written by the child
};

// Runs argv[0] (looked up in PATH) with stdin empty and collects stdout and stderr.
// A program that cannot be started (or its working folder entered) ends with 127.
ToolRun RunTool(const std::vector<std::string>& argv, const RunOptions& options = {});

} // namespace gobshelf::support
