// rar e (extract every file flat into the working folder) and rar t (test every file).
#pragma once

#include "rar/CommandLine.h"

#include <optional>
#include <string>

namespace gobshelf::rar {

[[nodiscard]] int RunExtract(const Options& options, bool testOnly);

// The name an entry is extracted under: its last component. Nothing for names that must not
// become a file ("", ".", "..", or holding a NUL), whatever folders they claim.
[[nodiscard]] std::optional<std::string> FlatName(const std::string& storedName);

} // namespace gobshelf::rar
