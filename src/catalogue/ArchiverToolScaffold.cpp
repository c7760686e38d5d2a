// TEMPORARY: stands in for the archiver interface until it lands; removed then.
#include "catalogue/ArchiverTool.h"

#include "platform/Platform.h"

#include <fstream>
#include <sys/stat.h>

namespace gobshelf {

// Joins DataFolder with "rar", with no process id and no ProgramFolder fallback, so every caller
// sharing DataFolder uses one file.
std::string ArchiverPath(const AppState& state) { return platform::JoinPath(state.DataFolder, "rar"); }

bool WriteArchiver(const AppState& state) {
    const std::string path = ArchiverPath(state);
    // trunc replaces any earlier copy.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(state.ArchiverImage.data()),
              static_cast<std::streamsize>(state.ArchiverImage.size()));
    out.close();
    ::chmod(path.c_str(), 0755);
    // Reflects the stream state after close, so a failed write or close returns false. Mode 0755
    // sets the run bit.
    return static_cast<bool>(out);
}

void RemoveArchiver(const AppState& state) { platform::RemoveFile(ArchiverPath(state)); }

int RunArchiver(const AppState& state, Host& host, const std::vector<std::string>& arguments,
                const std::string& workingFolder) {
    std::vector<std::string> argv{ArchiverPath(state)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Returns whatever RunProcess gives for this argv, working folder and waiting callback.
    return platform::RunProcess(argv, workingFolder, [&host] { host.ProcessPendingEvents(); });
}

std::vector<std::string> PackArguments(const std::string& archivePath, const std::string& containerPath) {
    return {"-o+", "-m5", "-ep1", "a", archivePath, containerPath};
}

std::vector<std::string> UnpackArguments(const std::string& archivePath) { return {"-o+", "e", archivePath}; }

// Returns the program path alone; the arguments are ignored.
std::string RenderCommandLine(const std::string& program, const std::vector<std::string>&) { return program; }

} // namespace gobshelf
