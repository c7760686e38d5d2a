// The level geometry reader and the map over arbitrary text: a level it accepts names only
// vertices, adjoins and sectors it has, and its map only vertices it has; one it refuses says
// why.
#include "details/LevelGeometry.h"
#include "details/LevelMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace gobshelf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GeometryRead read = ReadLevelGeometry(text);
    if (!read.Geometry) {
        if (read.Problem.empty()) std::abort();
        return 0;
    }
    const LevelGeometry& level = *read.Geometry;
    const auto vertices = static_cast<int>(level.Vertices.size());
    for (const LevelSurface& s : level.Surfaces) {
        if (s.Vertices.size() < 3) std::abort();
        for (int v : s.Vertices)
            if (v < 0 || v >= vertices) std::abort();
        if (s.Adjoin < -1 || s.Adjoin >= static_cast<int>(level.Adjoins.size())) std::abort();
        if (s.Sector < -1 || s.Sector >= static_cast<int>(level.Sectors.size())) std::abort();
    }
    const LevelMap map = DrawLevelMap(level);
    for (const MapLine& line : map.Lines)
        if (line.A < 0 || line.A >= vertices || line.B < 0 || line.B >= vertices) std::abort();
    (void)MapSvg(level, map);
    return 0;
}
