/*
 * Reads environment variables and the home folder from the process environment. The registry and
 * drive queries always give nothing here.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace gobshelf::platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // A variable set to an empty value counts as unset, so an empty HOME gives an empty home
    // folder.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string HomeFolder() {
    return EnvironmentValue("HOME").value_or(std::string());
}

std::optional<std::string> RegistryString(RegistryRoot, std::string_view, std::string_view) {
    return std::nullopt;
}

std::vector<std::string> RegistrySubkeys(RegistryRoot, std::string_view) {
    return {};
}

std::vector<std::string> FixedDrives() {
    return {};
}

} // namespace gobshelf::platform
