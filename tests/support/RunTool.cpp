/*
 * RunTool turns a test's command into one platform::RunProcess call with both output streams
 * captured without a size limit, optionally wrapping it in the test child's limit-file-size step
 * and replacing PATH.
 */
#include "support/RunTool.h"

#include "platform/Process.h"

#include <limits>

namespace gobshelf::support {

ToolRun RunTool(const std::vector<std::string>& argv, const RunOptions& options) {
    std::vector<std::string> command;
    // With a limit, the command becomes the test child, then limit-file-size N --, then argv, and
    // the child sets the limit before running argv.
    if (options.FileSizeLimit)
        command = {GOBSHELF_TEST_CHILD, "limit-file-size", std::to_string(options.FileSizeLimit),
                   "--"};
    command.insert(command.end(), argv.begin(), argv.end());

    platform::ProcessOptions run;
    run.WorkingFolder = options.WorkingFolder;
    run.SearchPath = true;
    run.Output = platform::Stream::Capture;
    run.Errors = platform::Stream::Capture;
    run.CaptureLimit = std::numeric_limits<std::size_t>::max();
    if (!options.Path.empty()) run.Environment = {{"PATH", options.Path}};
    platform::ProcessResult result = platform::RunProcess(command, run);
    // A process that could not be started reports 127 here.
    return {result.Started ? result.ExitCode : 127, std::move(result.Output),
            std::move(result.Errors)};
}

} // namespace gobshelf::support
