/*
 * RunQuietly runs a program with stdout discarded and stderr captured. FailureReason condenses
 * that stderr to one reason: the text inside the first "Failed! (...)" when its ')' is on the same
 * line, else the last non-blank line.
 */
#include "rar/ProcessRunner.h"

#include "platform/Process.h"

namespace gobshelf::rar {

namespace {

std::string LastLine(std::string text) {
    // For "a\n  b  \n\n", trailing whitespace is cut to "a\n  b", the last line is "  b", and
    // leading spaces cut it to "b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const auto nl = text.find_last_of('\n');
    std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
    while (!line.empty() && line.front() == ' ')
        line.erase(line.begin());
    return line;
}

std::string FailureReason(const std::string& text) {
    const auto failed = text.find("Failed! (");
    if (failed != std::string::npos) {
        // 9 is the length of "Failed! (", so start is the reason's first character.
        const auto start = failed + 9;
        const auto close = text.find(')', start);
        const auto nl = text.find('\n', start);
        // The ')' counts only on the same line: "Failed! (x\ny)" falls back to the last line.
        if (close != std::string::npos && (nl == std::string::npos || close < nl))
            return text.substr(start, close - start);
    }
    return LastLine(text);
}

} // namespace

ProcessResult RunQuietly(const std::vector<std::string>& argv) {
    platform::ProcessOptions options;
    options.SearchPath = true;
    options.Output = platform::Stream::Discard;
    options.Errors = platform::Stream::Capture;
    const platform::ProcessResult run = platform::RunProcess(argv, options);
    ProcessResult result;
    result.Started = run.Started;
    result.ExitCode = run.ExitCode;
    // The reason is filled only when the program started; otherwise it stays empty.
    if (run.Started) result.Reason = FailureReason(run.Errors);
    return result;
}

} // namespace gobshelf::rar
