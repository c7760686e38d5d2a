// Downloads as players get them: .zip, .7z and .rar files dropped into the levels folder. Each
// is unpacked into a staging folder of the program's own, every GOB or GOO package in it is
// filed exactly as a package dropped bare would be, and the download's other files (readmes,
// pictures) are stored in each of its packages' archives beside the package. The download is
// deleted only once every package is filed and every archive shown to hold what went into it;
// otherwise it stays where it is, and the player is told why.
#pragma once

#include "catalogue/LeftFile.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// A download by its name: ending in .zip, .7z or .rar, in any letter case.
bool IsDownloadName(std::string_view name);

// No download is unpacked to more than this.
inline constexpr std::uint64_t kMaxDownloadUnpackedBytes = std::uint64_t{4} << 30;
// Nor one of more entries (files and folders) than this.
inline constexpr std::size_t kMaxDownloadEntries = 10000;

struct DownloadImportResult {
    LeftFileList Left;              // downloads left in the levels folder, and why
    std::vector<std::string> Notes; // what the player should know of downloads that were filed
};

// Files every download lying in the levels folder itself, in name order, adding each package's
// catalogue entry to state.Catalogue.
DownloadImportResult ImportDownloads(AppState& state, Host& host);

} // namespace gobshelf
