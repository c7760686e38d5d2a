/*
 * TempDir makes a fresh gobshelf-test- folder when built, throwing the platform's error if none
 * can be made, and removes the whole tree when destroyed. WriteFile and ReadFileBytes move raw
 * bytes in binary mode.
 */
#include "support/TempDir.h"

#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gobshelf::support {

TempDir::TempDir() {
    std::string error;
    std::optional<std::string> made = platform::MakeTempFolder({}, "gobshelf-test-", &error);
    if (!made) throw std::runtime_error(error);
    path_ = std::move(*made);
}

TempDir::~TempDir() {
    platform::RemoveTree(path_);
}

std::string TempDir::Join(std::string_view relative) const {
    return platform::JoinPath(path_, relative);
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
    const std::string full = Join(relative);
    // Missing parent folders are created, so a path like a/b/c.txt works in an empty TempDir.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The check comes after the write, so a failed open and a failed write both throw.
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Reads to the end as raw bytes; an empty file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace gobshelf::support
