// rar l and rar lb: the file entries of an archive, read from its headers.
#pragma once

#include "rar/CommandLine.h"
#include "rar/RarLayout.h"

namespace gobshelf::rar {

// l prints "SIZE<TAB>NAME" per file entry, lb the name only; folders and links are left out.
[[nodiscard]] int RunList(const Options& options, bool bare);

// Opens and walks an archive for reading, refusing what cannot be read at all (not RAR,
// encrypted headers, damage before the first entry is complete).
[[nodiscard]] WalkResult WalkForReading(const std::string& archive, bool strict);

} // namespace gobshelf::rar
