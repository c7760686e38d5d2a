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
    // relative (which may hold folders) inside the folder
    std::string Join(std::string_view relative) const;
    // Writes a file (creating folders on the way) and returns its full path.
    std::string WriteFile(std::string_view relative, std::string_view bytes) const;

private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);

} // namespace gobshelf::support
