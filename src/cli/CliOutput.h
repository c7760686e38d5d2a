// The pieces of the commands' line output that more than one command writes.
#pragma once

#include "core/PackageTypes.h"

#include <initializer_list>
#include <ostream>
#include <string_view>

namespace gobshelf::cli {

// The kind column: "mod", "single", "multi" or "none".
std::string_view KindName(LevelKind kind);

// One output line: the fields joined by tabs, written as bytes.
void WriteFields(std::ostream& out, std::initializer_list<std::string_view> fields);

} // namespace gobshelf::cli
