/*
 * The bytes free to an unprivileged user: statvfs's available blocks times the fragment size. An
 * empty path asks about the current folder.
 */
#include "platform/Platform.h"

#include <sys/statvfs.h>

namespace gobshelf::platform {

std::optional<std::uint64_t> FreeSpace(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

} // namespace gobshelf::platform
