// Random access to the bytes of an archive, from a file or from memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gobshelf::rar {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there or cannot be read.
    [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    [[nodiscard]] bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override;

private:
    std::string_view bytes_;
};

} // namespace gobshelf::rar
