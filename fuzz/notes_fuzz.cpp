// A readme's bytes as the notes viewer shows them: whatever the bytes, the text comes out as
// UTF-8 with LF line ends only, and the text test never takes bytes with a NUL for text.
#include "catalogue/PackageNotes.h"
#include "text/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace gobshelf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = NoteTextOf(bytes);
    if (!text::IsValidUtf8(text)) __builtin_trap();
    if (text.find('\r') != std::string::npos) __builtin_trap();
    if (LooksLikeText(bytes) && bytes.find('\0') != std::string_view::npos) __builtin_trap();
    return 0;
}
