// The empty file "debug" that exists while the program runs. It is held open, never written,
// and deleted at a normal exit; an empty "debug" left behind shows that a run did not end
// normally. The program never reads it.
#pragma once

#include <cstdio>
#include <string>

namespace gobshelf {

class DebugMarker {
public:
    DebugMarker() = default;
    ~DebugMarker();
    DebugMarker(const DebugMarker&) = delete;
    DebugMarker& operator=(const DebugMarker&) = delete;

    // Creates the file (or truncates it to empty) and keeps it open. False when it cannot be
    // created; the program then runs without a marker.
    [[nodiscard]] bool Open(const std::string& path);
    void Close();
    // Deletes the file when it is still empty; true when it was deleted.
    [[nodiscard]] bool DeleteIfEmpty();

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

} // namespace gobshelf
