/*
 * Opens, closes and deletes the run marker: Open first closes any earlier file, the destructor
 * closes it, and DeleteIfEmpty removes the remembered path only when its size reads as zero.
 */
#include "app/DebugMarker.h"

#include "platform/FsPath.h"
#include "platform/Platform.h"

namespace gobshelf {

DebugMarker::~DebugMarker() {
    Close();
}

bool DebugMarker::Open(const std::string& path) {
    Close();
    path_ = path;
    file_ = platform::OpenStdioFile(path, "wb");
    return file_ != nullptr;
}

void DebugMarker::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool DebugMarker::DeleteIfEmpty() {
    if (path_.empty() || platform::FileSize(path_) != std::uint64_t{0}) return false;
    return platform::RemoveFile(path_);
}

} // namespace gobshelf
