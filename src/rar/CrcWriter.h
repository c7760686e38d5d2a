// Writes a stream to a file while computing its CRC-32 beside the writing, so storing a big
// file costs little more than copying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gobshelf::rar {

class TempFile;

class CrcWriter {
public:
    // out may be null: then only the CRC is computed (testing an archive).
    explicit CrcWriter(TempFile* out = nullptr) : out_(out) {}

    // Large pieces are written at once; small ones are gathered into one large buffer first,
    // so the CRC can run on two cores.
    void Put(const void* data, std::size_t n);
    // Writes what is gathered and returns the CRC of everything put.
    std::uint32_t Finish();
    std::uint64_t Count() const { return count_; }

private:
    void Process(const unsigned char* data, std::size_t n);

    TempFile* out_;
    std::uint32_t crc_ = 0;
    std::uint64_t count_ = 0;
    std::vector<unsigned char> gathered_;
};

// CRC-32 of a whole buffer (zlib's).
std::uint32_t Crc32(const void* data, std::size_t n, std::uint32_t crc = 0);

} // namespace gobshelf::rar
