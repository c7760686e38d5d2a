/*
 * Reports how many bytes the calling user may still write on the volume holding a path, asking
 * about the current folder when the path is empty, or nothing when Windows cannot say.
 */
#include "platform/Platform.h"
#include "platform/win32/Wide.h"

namespace gobshelf::platform {

std::optional<std::uint64_t> FreeSpace(const std::string& path) {
    ULARGE_INTEGER available{};
    const std::wstring wide = win32::Widen(path.empty() ? "." : path);
    if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return static_cast<std::uint64_t>(available.QuadPart);
}

} // namespace gobshelf::platform
