// The archive reader the programs hand to the core: ZIP, 7z and RAR archives read with
// libarchive, in process.
#pragma once

#include "core/ArchiveReading.h"

namespace gobshelf::downloads {

class LibarchiveReader final : public ArchiveReader {
public:
    ArchiveContents List(const std::string& path) const override;
    std::string Read(const std::string& path, ArchiveSink& sink) const override;
};

// One reader for the whole program; it keeps no state between calls.
const ArchiveReader& TheArchiveReader();

} // namespace gobshelf::downloads
