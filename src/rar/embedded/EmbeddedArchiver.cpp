#include "rar/EmbeddedArchiver.h"

#include <cstddef>

// Defined by the generated assembler file around the archiver's bytes.
extern "C" const unsigned char gobshelf_rar_image_begin[];
extern "C" const unsigned char gobshelf_rar_image_end[];

namespace gobshelf {

std::span<const unsigned char> EmbeddedArchiver() {
    return {gobshelf_rar_image_begin,
            static_cast<std::size_t>(gobshelf_rar_image_end - gobshelf_rar_image_begin)};
}

} // namespace gobshelf
