// Running gobshelf-cli from a test: its commands in this process, with the output streams
// captured, or the built program as a whole where its working folder or its own streams count.
#pragma once

#include "cli/Cli.h"
#include "support/RunTool.h"

#include <sstream>
#include <string>
#include <vector>

namespace gobshelf::support {

inline ToolRun RunCliInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The built program with args, in folder cwd (this one when empty).
inline ToolRun RunCliProgram(const std::vector<std::string>& args, const std::string& cwd = {}) {
    std::vector<std::string> argv = {GOBSHELF_CLI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, RunOptions{.WorkingFolder = cwd, .Path = {}, .FileSizeLimit = 0});
}

} // namespace gobshelf::support
