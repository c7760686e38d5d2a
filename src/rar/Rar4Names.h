// File names in RAR 4 headers: plain bytes in the creating system's code page, or (with the
// Unicode flag) those bytes, a NUL and the name in RAR 4's compact UTF-16 encoding.
#pragma once

#include <string>
#include <string_view>

namespace gobshelf::rar {

// The name as UTF-8. Plain names that are not valid UTF-8 are read as Windows-1252.
std::string DecodeRar4Name(std::string_view field, bool unicodeFlag);

// The name field for a UTF-8 name; unicodeFlag tells whether the header needs the Unicode
// flag (only names outside ASCII do).
std::string EncodeRar4Name(std::string_view utf8, bool& unicodeFlag);

} // namespace gobshelf::rar
