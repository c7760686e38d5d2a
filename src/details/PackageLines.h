// Lines of a stretch of package bytes held in memory, read as the container reader reads entry
// text: a line starts at the current position and runs to its line break (CR LF, a lone LF or a
// lone CR, not part of the line) or to the stretch's end, whichever comes first. The last line
// never runs on into the bytes after the stretch.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace gobshelf {

// True when offset and length, as read from a package or kept from a scan, describe a stretch
// that lies wholly inside a package of packageSize bytes.
inline bool LocationInside(std::size_t packageSize, std::int64_t offset, std::int64_t length) {
    const auto size = static_cast<std::int64_t>(packageSize);
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// Calls visit(line, positionAfter) for every line of the stretch; positionAfter is the package
// position just after the line's break. A stretch outside the package gives no line.
template <class Visit>
void ForEachPackageLine(std::string_view package, std::int64_t offset, std::int64_t length,
                        Visit&& visit) {
    if (!LocationInside(package.size(), offset, length)) return;
    const char* data = package.data();
    const std::size_t end = static_cast<std::size_t>(offset + length);
    // The next LF is looked for once and kept until the lines pass it, so a package with
    // lone CR breaks is still read in one sweep.
    std::size_t nextLf = 0;
    bool lfKnown = false;
    std::size_t at = static_cast<std::size_t>(offset);
    while (at < end) {
        if (!lfKnown || nextLf < at) {
            const void* lf = std::memchr(data + at, '\n', end - at);
            nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : end;
            lfKnown = true;
        }
        const void* cr = std::memchr(data + at, '\r', nextLf - at);
        const std::size_t stop =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : nextLf;
        std::size_t next = stop;
        if (next < end)
            next += (data[next] == '\r' && next + 1 < end && data[next + 1] == '\n') ? 2 : 1;
        visit(std::string_view(data + at, stop - at), next);
        at = next;
    }
}

} // namespace gobshelf
