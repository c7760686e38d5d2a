// The archive reader the programs hand to the core: ZIP, 7z and RAR archives read with
// libarchive, in process.
#pragma once

#include "core/ArchiveReading.h"

#include <cstddef>
#include <cstdint>

namespace gobshelf::downloads {

class LibarchiveReader final : public ArchiveReader {
public:
    ArchiveContents List(const std::string& path) const override;
    std::string Read(const std::string& path, ArchiveSink& sink) const override;
};

// Hands one entry's data on to a sink as libarchive reads it: in blocks at offsets, the holes of
// a sparse entry between them being zeros. The blocks of an entry come in order: one that starts
// before the end of what was handed on already (offsets going backwards, or blocks that
// overlap) is damage, as is one that starts past the entry's own size.
class EntryDataFeed {
public:
    enum class Result {
        Taken,   // handed on, holes filled
        Stopped, // the sink stopped the read
        Damaged, // the block lies where no block of this entry may lie; nothing was handed on
    };
    EntryDataFeed(ArchiveSink& sink, const ArchiveEntry& entry) : sink_(sink), entry_(entry) {}
    Result Block(std::int64_t offset, const void* data, std::size_t size);

private:
    ArchiveSink& sink_;
    const ArchiveEntry& entry_;
    std::uint64_t written_ = 0;
};

// One reader for the whole program; it keeps no state between calls.
const ArchiveReader& TheArchiveReader();

} // namespace gobshelf::downloads
