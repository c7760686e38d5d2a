/*
 * Writes the archiver image held in AppState to a file named after this process, runs it as a
 * child process with argument vectors built here, and deletes it again. ArchiverPath picks the
 * folder and the per-process name, so WriteArchiver, RunArchiver and RemoveArchiver reach the same
 * file only within one process. WriteArchiver must succeed before RunArchiver, or the start fails
 * and RunArchiver returns -1. ArchiverProcessOf reads the process id back out of such a name, and
 * RenderCommandLine builds the single Windows command line handed to the process runner.
 */
#include "catalogue/ArchiverTool.h"

#include "platform/Platform.h"
#include "platform/Process.h"

namespace gobshelf {

namespace {

#ifdef _WIN32
// Empty off Windows, so the ends_with test in ArchiverProcessOf always passes there.
constexpr std::string_view kArchiverSuffix = ".exe";
#else
constexpr std::string_view kArchiverSuffix = "";
#endif
constexpr std::string_view kArchiverPrefix = "rar-";

} // namespace

// Named after this process: two Gobshelf programs (the window and gobshelf-cli, say) sharing a
// data folder never write, run or delete each other's copy.
std::string ArchiverFileName(int processId) {
    return std::string(kArchiverPrefix) + std::to_string(processId) + std::string(kArchiverSuffix);
}

std::optional<int> ArchiverProcessOf(std::string_view fileName) {
    // For example "rar-1234.exe" on Windows passes this test, while "rar-1234.tmp" does not.
    if (!fileName.starts_with(kArchiverPrefix) || !fileName.ends_with(kArchiverSuffix))
        return std::nullopt;
    const std::string_view digits = fileName.substr(
        kArchiverPrefix.size(), fileName.size() - kArchiverPrefix.size() - kArchiverSuffix.size());
    // At most nine digits keeps id * 10 + digit below INT_MAX (999999999 fits). "rar-" alone gives
    // empty digits and nothing.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

std::string ArchiverPath(const AppState& state) {
    // The same fallback applies to the write, the run and the removal, so all three agree on one
    // path.
    const std::string& folder = state.DataFolder.empty() ? state.ProgramFolder : state.DataFolder;
    return platform::JoinPath(folder, ArchiverFileName(platform::CurrentProcessId()));
}

bool WriteArchiver(const AppState& state) {
    try {
        // An empty image returns false before anything is created. The catch keeps the no-throw
        // promise.
        if (state.ArchiverImage.empty()) return false;
        const std::string_view image(reinterpret_cast<const char*>(state.ArchiverImage.data()),
                                     state.ArchiverImage.size());
        // nullptr means no error text is wanted. The Program kind gives the file its run bit.
        return platform::WriteFileAtomic(ArchiverPath(state), image, nullptr,
                                         platform::NewFileKind::Program);
    } catch (...) {
        return false;
    }
}

void RemoveArchiver(const AppState& state) {
    // The result is dropped because the file may already be gone.
    try {
        (void)platform::RemoveFile(ArchiverPath(state));
    } catch (...) {
    }
}

int RunArchiver(const AppState& state, Host& host, const std::vector<std::string>& arguments,
                const std::string& workingFolder) {
    try {
        std::vector<std::string> argv;
        argv.reserve(arguments.size() + 1);
        // argv[0] is rebuilt from the current process id, matching the path WriteArchiver wrote.
        argv.push_back(ArchiverPath(state));
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        platform::ProcessOptions options;
        options.WorkingFolder = workingFolder;
        // Captures host by reference. That is valid because RunProcess waits for the child and
        // returns before this function does.
        options.WhileWaiting = [&host] { host.ProcessPendingEvents(); };
        options.CommandLine = RenderCommandLine(argv[0], arguments);
        return platform::RunProcess(argv, options).ExitCode;
    } catch (...) {
        // Any exception is reported as -1, which ArchiverFailure words the same as a failed start.
        return -1;
    }
}

std::string ArchiverFailure(int code) {
    // Negative codes mean the archiver never started or was stopped. Positive codes are its own
    // exit codes.
    return code < 0 ? std::string("the archiver could not be started, or was stopped")
                    : "the archiver failed to store it (exit code " + std::to_string(code) + ")";
}

bool ArchiveWritable(const std::string& archivePath) {
    const auto kind = platform::KindOfEntry(archivePath);
    // Folders, pipes, devices and dangling links are refused before the archiver is run on them.
    return kind == platform::EntryKind::Missing || kind == platform::EntryKind::RegularFile;
}

std::vector<std::string> PackArguments(const std::string& archivePath,
                                       const std::string& containerPath) {
    // "a" adds to archivePath, "-o+" overwrites an existing entry, and "-ep1" drops the folder
    // part, so only the file name is stored.
    return {"-o+", "-m5", "-ep1", "a", archivePath, containerPath};
}

std::vector<std::string> PackArguments(const std::string& archivePath,
                                       const std::vector<std::string>& files) {
    std::vector<std::string> arguments{"-o+", "-m5", "-ep1", "a", archivePath};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return arguments;
}

std::vector<std::string> UnpackArguments(const std::string& archivePath) {
    // "e" extracts without stored folders, so files land in the working folder given to
    // RunArchiver.
    return {"-o+", "e", archivePath};
}

std::string RenderCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                              ArgumentQuoting quoting) {
    // The program is quoted in both modes.
    std::string line = platform::QuoteArgument(program, true);
    // Turns true at the first argument not starting with "-". For example
    // {"-o+","-m5","-ep1","a",A,C} gives the first four bare and A and C quoted.
    bool commandSeen = false;
    for (const std::string& argument : arguments) {
        line += ' ';
        if (quoting == ArgumentQuoting::None) {
            line += argument;
        } else if (!commandSeen && argument.starts_with("-")) {
            line += argument; // a switch
        } else if (!commandSeen) {
            line += argument; // the command letter
            commandSeen = true;
        } else {
            line += platform::QuoteArgument(argument, true);
        }
    }
    return line;
}

} // namespace gobshelf
