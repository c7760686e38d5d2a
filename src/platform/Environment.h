// What the system tells about the player's setup: environment variables, the home folder, the
// Windows registry and the fixed drives. Elsewhere than on Windows the registry is empty and
// there are no drives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::platform {

// The variable's value; nothing when it is not set or empty.
std::optional<std::string> EnvironmentValue(std::string_view name);

// The player's home folder (HOME; on Windows USERPROFILE); empty when unknown.
std::string HomeFolder();

enum class RegistryRoot { CurrentUser, LocalMachine };

// A string value of a registry key (REG_SZ or REG_EXPAND_SZ, expanded), in UTF-8; nothing
// when the key or value is missing or of another type. key uses backslashes.
std::optional<std::string> RegistryString(RegistryRoot root, std::string_view key,
                                          std::string_view value);

// The names of a registry key's sub-keys, in the registry's order; empty when it has none.
std::vector<std::string> RegistrySubkeys(RegistryRoot root, std::string_view key);

// The roots of the fixed (not removable, not network) drives: "C:\", "D:\".
std::vector<std::string> FixedDrives();

} // namespace gobshelf::platform
