// The top-down map of a level, drawn as the game's own automap draws it: the edges of floor
// surfaces. An edge is a wall where a solid surface of the same sector that is no floor shares
// it, nothing where a solid floor of the same sector or a floor of a sector it adjoins goes on
// across it, and a ledge otherwise. Sectors the game hides from its map are left out. Plain data:
// the window draws it, the command line writes it as SVG.
#pragma once

#include "details/LevelGeometry.h"

#include <string>
#include <vector>

namespace gobshelf {

// Surface flag of a floor; the sector flag of a sector the game leaves off its map (the
// engine's SITH_SURFACE_FLOOR and SITH_SECTOR_AUTOMAPHIDE).
inline constexpr std::uint32_t kFloorSurface = 0x1;
inline constexpr std::uint32_t kSectorHiddenOnMap = 0x10;

struct MapLine {
    enum class Kind { Wall, Ledge };
    int A = 0, B = 0; // the level's vertex indices
    Kind Of = Kind::Wall;
    bool operator==(const MapLine&) const = default;
};

struct MapFloor {
    std::vector<int> Vertices;
    double Height = 0; // the floor's mean z
};

struct MapBounds {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

struct LevelMap {
    std::vector<MapLine> Lines;
    std::vector<MapFloor> Floors;
    MapBounds Bounds; // of what is drawn, player starts included
    double MinHeight = 0, MaxHeight = 0;
};

LevelMap DrawLevelMap(const LevelGeometry& level);

// The map as SVG: one level unit is one SVG unit, x is the level's x and y its -y, inside a
// viewBox around the level; floors as polygons shaded by height, each wall or ledge a <line>
// of class "wall" or "ledge", each player start a <circle> of class "player-start" (the first)
// or "spawn" with a line showing where it faces.
std::string MapSvg(const LevelGeometry& level, const LevelMap& map);

} // namespace gobshelf
