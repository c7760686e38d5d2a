// A level's world as its .jkl text holds it, read for the map: the vertices, the adjoins, the
// surfaces (their flags, their adjoin and their vertices), the sectors (their flags and their
// range of surfaces) and the player starts (things whose template resolves to the player type,
// the first the single-player start). Section names in any letter case, "#" comments anywhere,
// the surfaces' light intensities (one or four a vertex) ignored. Anything that does not hold
// together is refused with a sentence saying where, never read past.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

struct LevelVertex {
    double X = 0, Y = 0, Z = 0;
};

struct LevelAdjoin {
    std::uint32_t Flags = 0;
    int Mirror = -1; // the adjoin on the other side
};

struct LevelSurface {
    std::uint32_t Flags = 0;
    int Adjoin = -1; // -1: a solid surface
    std::vector<int> Vertices;
    int Sector = -1; // the sector whose range holds it
};

struct LevelSector {
    std::uint32_t Flags = 0;
    int FirstSurface = 0;
    int SurfaceCount = 0;
};

struct PlayerStart {
    double X = 0, Y = 0, Z = 0;
    double Yaw = 0; // degrees
};

struct LevelGeometry {
    std::vector<LevelVertex> Vertices;
    std::vector<LevelAdjoin> Adjoins;
    std::vector<LevelSurface> Surfaces;
    std::vector<LevelSector> Sectors;
    std::vector<PlayerStart> Starts; // the first is the single-player start
};

struct GeometryRead {
    std::optional<LevelGeometry> Geometry;
    std::string Problem; // "this level's geometry could not be read: ..."
};

// Reads the level's text; a level larger than the engine's own limits is refused as well.
GeometryRead ReadLevelGeometry(std::string_view text);

} // namespace gobshelf
