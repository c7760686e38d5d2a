// rar a: stores files in a new RAR 5 archive, or adds them to an existing RAR 4 or RAR 5
// archive keeping its other entries byte for byte. The archive is written to a temporary
// file beside it and renamed over it only when complete.
#pragma once

#include "rar/CommandLine.h"

#include <string>

namespace gobshelf::rar {

[[nodiscard]] int RunAdd(const Options& options);

// The name a file is stored under, in UTF-8: its own name with bareNames, else its path
// without drive, root, "." and ".." parts. Empty when nothing is left.
std::string StoredName(const std::string& path, bool bareNames);

} // namespace gobshelf::rar
