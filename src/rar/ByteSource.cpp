/*
 * Reads n bytes at an offset from an in-memory view, checking the length against what remains so
 * that offset plus n cannot overflow.
 */
#include "rar/ByteSource.h"

#include <cstring>

namespace gobshelf::rar {

bool MemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

} // namespace gobshelf::rar
