// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace gobshelf::support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // relative (which may hold folders, parted by '/') inside the folder, with the system's
    // separator
    std::string Join(std::string_view relative) const;
    // Writes a file (creating folders on the way) and returns its full path.
    std::string WriteFile(std::string_view relative, std::string_view bytes) const;

private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);

// Removes folder with everything in it; true when it is gone. Under Wine a child that has just
// ended in the folder holds it a few milliseconds past its end (Windows lets go at once), so
// this tries again for a while.
bool RemoveFolder(const std::string& folder);

} // namespace gobshelf::support
