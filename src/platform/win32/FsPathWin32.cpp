/*
 * Bridges the core's UTF-8 path strings and the wide-character paths that std::filesystem and the
 * C runtime take on Windows, converting each way through Widen and Narrow.
 */
#include "platform/FsPath.h"
#include "platform/win32/Wide.h"

namespace gobshelf::platform {

std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::path(win32::Widen(path));
}

std::string FromFsPath(const std::filesystem::path& path) {
    return win32::Narrow(path.native());
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
    return ::_wfopen(win32::Widen(path).c_str(), win32::Widen(mode).c_str());
}

} // namespace gobshelf::platform
