// The standard library's file functions (std::filesystem, file streams, std::fopen) given one
// of the core's paths. On Windows they would read a std::string in the system's ANSI code
// page, which cannot name every file; these pass the path on in the system's UTF-16 instead.
// Elsewhere they pass the bytes as they are.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace gobshelf::platform {

std::filesystem::path FsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);
// std::fopen for one of the core's paths.
std::FILE* OpenStdioFile(const std::string& path, const char* mode);

} // namespace gobshelf::platform
