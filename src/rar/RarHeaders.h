// The headers the archiver writes: RAR 5 for new archives, RAR 4 file headers for entries
// added to RAR 4 archives. Entries are always stored without compression.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf::rar {

struct NewEntry {
    std::string Name; // UTF-8, '/' between folders
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;
    std::optional<std::int64_t> ModifiedTime; // Unix seconds
    unsigned UnixMode = 0100644;
};

// RAR 5. A block from its body (type through extra area): the CRC and size put in front.
std::string Rar5Block(std::string_view body);
std::string Rar5MainHeader();
std::string Rar5EndBlock();
// The header's length depends on the name and size only, so it can be written before the
// data and rewritten with the CRC afterwards.
std::string Rar5FileHeader(const NewEntry& entry);

// RAR 4. Failure(ExitCreate) when the name does not fit in a RAR 4 header.
std::string Rar4FileHeader(const NewEntry& entry);
std::string Rar4EndBlock();
// A RAR 4 header with new flags and its checksum brought up to date.
std::string Rar4WithFlags(std::string_view header, unsigned flags);

} // namespace gobshelf::rar
