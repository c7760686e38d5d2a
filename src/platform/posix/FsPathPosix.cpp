/*
 * Passes a path's bytes unchanged to std::filesystem and std::fopen, with no conversion between
 * encodings.
 */
#include "platform/FsPath.h"

namespace gobshelf::platform {

std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string FromFsPath(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace gobshelf::platform
