// The archiver's program file, carried inside the program that links gobshelf_embedded_rar.
#pragma once

#include <span>

namespace gobshelf {

std::span<const unsigned char> EmbeddedArchiver();

} // namespace gobshelf
