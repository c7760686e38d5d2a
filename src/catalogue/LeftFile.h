// A file the catalogue could not file away and left where it was, with the reason in words a
// player understands.
#pragma once

#include <string>
#include <vector>

namespace gobshelf {

struct LeftFile {
    std::string Path; // full path of the file as it lies on disk
    std::string Reason;
    bool operator==(const LeftFile&) const = default;
};

using LeftFileList = std::vector<LeftFile>;

} // namespace gobshelf
