// Writes a stream to a file while computing its CRC-32 beside the writing, so storing a big
// file costs little more than copying it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gobshelf::rar {

class TempFile;

class CrcWriter {
public:
    // out may be null: then only the CRC is computed (testing an archive).
    explicit CrcWriter(TempFile* out) : out_(out) {}

    void Put(const void* data, std::size_t n);
    std::uint32_t Crc() const { return crc_; }
    std::uint64_t Count() const { return count_; }

private:
    TempFile* out_;
    std::uint32_t crc_ = 0;
    std::uint64_t count_ = 0;
};

// CRC-32 of a whole buffer (zlib's).
std::uint32_t Crc32(const void* data, std::size_t n, std::uint32_t crc = 0);

} // namespace gobshelf::rar
