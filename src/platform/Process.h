// Starting other programs and waiting for them, never through a shell.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gobshelf::platform {

// What becomes of a child's standard output or standard error.
enum class Stream {
    Inherit, // shared with this program's own
    Capture, // collected into the result
    Discard, // thrown away
};

struct ProcessOptions {
    std::string WorkingFolder; // the child's working folder; empty keeps ours
    bool SearchPath = false;   // look argv[0] up on PATH when it names no folder
    Stream Output = Stream::Inherit;
    Stream Errors = Stream::Inherit;
    // The bytes kept of each captured stream; the rest is read and thrown away, so a child
    // never waits on a full pipe.
    std::size_t CaptureLimit = 16u << 20;
    // Variables set in the child's environment on top of ours (PATH among them is also the
    // one searched).
    std::vector<std::pair<std::string, std::string>> Environment;
    // Called every few milliseconds while the child runs: the windows stay painted through it.
    std::function<void()> WhileWaiting;
};

struct ProcessResult {
    // False when the program could not be started: not found, not runnable, or the working
    // folder cannot be entered.
    bool Started = false;
    int ExitCode = -1;  // the child's exit code; -1 when not started or not ended normally
    std::string Output; // captured standard output
    std::string Errors; // captured standard error
};

// Runs argv[0] with the arguments argv[1..], standard input empty, and waits for it to end.
[[nodiscard]] ProcessResult RunProcess(const std::vector<std::string>& argv,
                                       const ProcessOptions& options = {});

// The path of the runnable file called name in the folders PATH lists, first one first; nothing
// when there is none. A name that holds a folder is not searched: it is given back when it
// names a runnable file.
std::optional<std::string> FindOnPath(std::string_view name);

} // namespace gobshelf::platform
