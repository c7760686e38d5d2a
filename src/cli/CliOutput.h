// The pieces of the commands' line output that more than one command writes.
#pragma once

#include "core/PackageTypes.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace gobshelf::cli {

// The kind column: "mod", "single", "multi" or "none".
std::string_view KindName(LevelKind kind);

// A name or title made fit for one field of one output line. Bytes stay as stored (8-bit names
// are not re-encoded), except the control characters, which would end the line, split the
// field or command the terminal: C0 controls, DEL and the C1 controls U+0080..U+009F in UTF-8
// form are shown as \xHH, one lower-case form per byte (ESC is \x1b, a line feed \x0a, a tab
// \x09). A backslash stays as it is ("Mods\x.rar") unless "x" and two hex digits follow it,
// which would read as such a form: then it is shown as \x5c. So every \xHH in the output
// stands for exactly one byte, and every other character for itself.
std::string EscapeField(std::string_view bytes);

// One output line: the fields, each through EscapeField, joined by tabs, written as bytes.
void WriteFields(std::ostream& out, std::initializer_list<std::string_view> fields);
// The same line appended to lines, for output of many lines written at once.
void AppendFields(std::string& lines, std::initializer_list<std::string_view> fields);

} // namespace gobshelf::cli
