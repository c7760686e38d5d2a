#include "support/TempDir.h"

#include "platform/FsPath.h"
#include "platform/Platform.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace gobshelf::support {

TempDir::TempDir() {
    std::string error;
    std::optional<std::string> made = platform::MakeTempFolder({}, "gobshelf-test-", &error);
    if (!made) throw std::runtime_error(error);
    path_ = std::move(*made);
}

TempDir::~TempDir() {
    RemoveFolder(path_);
}

bool RemoveFolder(const std::string& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (platform::RemoveTree(folder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string TempDir::Join(std::string_view relative) const {
#ifdef _WIN32
    // Paths as the program makes them, with the system's separator.
    return platform::JoinPath(path_, platform::NativeRelative(relative));
#else
    return platform::JoinPath(path_, relative);
#endif
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
    const std::string full = Join(relative);
    std::filesystem::create_directories(platform::FsPath(full).parent_path());
    std::ofstream out(platform::FsPath(full), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace gobshelf::support
