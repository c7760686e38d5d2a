/*
 * Turns a LevelGeometry into a top-down map and then into SVG text. DrawLevelMap first indexes
 * which surfaces share each undirected edge, which surface owns each adjoin and which sectors each
 * sector opens onto. It then keeps the floor surfaces of sectors not hidden on the map, records
 * their mean heights, the height range and the XY bounds, and sorts each floor edge into wall,
 * ledge or not drawn. MapSvg must be given the same geometry the map came from, since floors and
 * lines hold vertex indices into it and the starts are read from it directly. It paints floors
 * shaded by height, then lines, then starts, with y flipped.
 */
#include "details/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace gobshelf {

namespace {

using EdgeKey = std::uint64_t;

// Ordering the endpoints gives both windings of an edge one key: KeyOf(7, 3) and KeyOf(3, 7) are
// both (3 << 32) | 7.
EdgeKey KeyOf(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<EdgeKey>(lo) << 32) | hi;
}

// A surface outside every sector's range, with sector -1, is treated like one in a hidden sector.
bool Hidden(const LevelGeometry& level, int sector) {
    return sector < 0 ||
           (level.Sectors[static_cast<std::size_t>(sector)].Flags & kSectorHiddenOnMap);
}

std::string Num(double v) {
    char buffer[64];
    // Prints six significant digits, so 0.1234567 becomes "0.123457". Negative zero compares equal
    // to 0 and prints as "0", so negated zero coordinates never show "-0".
    std::snprintf(buffer, sizeof buffer, "%.6g", v == 0 ? 0.0 : v);
    return buffer;
}

} // namespace

LevelMap DrawLevelMap(const LevelGeometry& level) {
    LevelMap map;
    // Which surfaces have each edge: the floors, per sector, and every surface.
    std::unordered_map<EdgeKey, std::vector<int>> surfacesOfEdge;
    // Each polygon contributes all of its edges, including the closing one from its last vertex
    // back to its first.
    for (std::size_t s = 0; s < level.Surfaces.size(); ++s) {
        const auto& v = level.Surfaces[s].Vertices;
        for (std::size_t k = 0; k < v.size(); ++k)
            surfacesOfEdge[KeyOf(v[k], v[(k + 1) % v.size()])].push_back(static_cast<int>(s));
    }
    // The surface each adjoin belongs to: the other side of an adjoin is its mirror's surface.
    std::vector<int> surfaceOfAdjoin(level.Adjoins.size(), -1);
    // If two surfaces name the same adjoin, the later surface wins.
    for (std::size_t s = 0; s < level.Surfaces.size(); ++s)
        if (const int a = level.Surfaces[s].Adjoin; a >= 0)
            surfaceOfAdjoin[static_cast<std::size_t>(a)] = static_cast<int>(s);
    // The sectors each sector's adjoins lead to.
    std::vector<std::vector<int>> adjoined(level.Sectors.size());
    // The neighbour sector is found by following adjoin, then its mirror adjoin, then the mirror's
    // surface, then that surface's sector. A missing or unowned mirror adds nothing, and each
    // neighbour is listed once.
    for (const LevelSurface& surface : level.Surfaces) {
        if (surface.Adjoin < 0 || surface.Sector < 0) continue;
        const int mirror = level.Adjoins[static_cast<std::size_t>(surface.Adjoin)].Mirror;
        const int across = mirror < 0 ? -1 : surfaceOfAdjoin[static_cast<std::size_t>(mirror)];
        const int next = across < 0 ? -1 : level.Surfaces[static_cast<std::size_t>(across)].Sector;
        auto& list = adjoined[static_cast<std::size_t>(surface.Sector)];
        if (next >= 0 && std::find(list.begin(), list.end(), next) == list.end())
            list.push_back(next);
    }
    const auto isFloor = [&](int s) {
        return (level.Surfaces[static_cast<std::size_t>(s)].Flags & kFloorSurface) != 0;
    };

    std::map<EdgeKey, MapLine> lines;
    bool any = false;
    // The first point seeds the bounds, so the default zeros never widen them.
    const auto grow = [&](double x, double y) {
        if (!any) {
            map.Bounds = {x, y, x, y};
            any = true;
        }
        map.Bounds.MinX = std::min(map.Bounds.MinX, x);
        map.Bounds.MaxX = std::max(map.Bounds.MaxX, x);
        map.Bounds.MinY = std::min(map.Bounds.MinY, y);
        map.Bounds.MaxY = std::max(map.Bounds.MaxY, y);
    };
    for (std::size_t s = 0; s < level.Surfaces.size(); ++s) {
        const LevelSurface& floor = level.Surfaces[s];
        // Only floors of sectors shown on the map are drawn or bound the map. Hidden floors are
        // still found as neighbours when edges are sorted below.
        if (!(floor.Flags & kFloorSurface) || Hidden(level, floor.Sector)) continue;
        MapFloor drawn;
        drawn.Vertices = floor.Vertices;
        double z = 0;
        for (int v : floor.Vertices) {
            const LevelVertex& p = level.Vertices[static_cast<std::size_t>(v)];
            z += p.Z;
            grow(p.X, p.Y);
        }
        // The height is the mean Z of the floor's vertices: corners at 0, 0, 1, 1 give 0.5.
        // MinHeight and MaxHeight start from the first drawn floor.
        drawn.Height = z / static_cast<double>(floor.Vertices.size());
        if (map.Floors.empty()) map.MinHeight = map.MaxHeight = drawn.Height;
        map.MinHeight = std::min(map.MinHeight, drawn.Height);
        map.MaxHeight = std::max(map.MaxHeight, drawn.Height);
        map.Floors.push_back(std::move(drawn));

        const auto& v = floor.Vertices;
        for (std::size_t k = 0; k < v.size(); ++k) {
            const int a = v[k], b = v[(k + 1) % v.size()];
            const EdgeKey key = KeyOf(a, b);
            bool wall = false, goesOn = false;
            const auto& near = adjoined[static_cast<std::size_t>(floor.Sector)];
            // The edge is dropped only when the floor goes on across it and no solid non-floor
            // surface of the sector meets it; a wall outweighs going on.
            for (int other : surfacesOfEdge[key]) {
                if (other == static_cast<int>(s)) continue;
                const LevelSurface& o = level.Surfaces[static_cast<std::size_t>(other)];
                if (o.Sector == floor.Sector && o.Adjoin < 0) {
                    // A solid surface of the sector: a wall, or the floor going on.
                    (isFloor(other) ? goesOn : wall) = true;
                } else if (isFloor(other) &&
                           std::find(near.begin(), near.end(), o.Sector) != near.end()) {
                    goesOn = true; // the floor of a sector this one adjoins
                }
            }
            // A floor edge met by a solid wall becomes Wall. One met only by a portal whose next
            // sector's floor shares the edge is dropped. One met only by a portal with no adjoined
            // floor on that edge, such as a step down, becomes Ledge.
            if (goesOn && !wall) continue;
            const MapLine line{std::min(a, b), std::max(a, b),
                               wall ? MapLine::Kind::Wall : MapLine::Kind::Ledge};
            // Keying by the undirected edge emits an edge shared by two floors once, and a Wall
            // from either side overrides a Ledge. std::map keeps Lines in key order.
            const auto [it, added] = lines.try_emplace(key, line);
            if (!added && wall) it->second.Of = MapLine::Kind::Wall;
        }
    }
    for (const auto& [key, line] : lines)
        map.Lines.push_back(line);
    // Starts widen the bounds after the floors, so a start outside every floor still lies inside
    // the view.
    for (const PlayerStart& start : level.Starts)
        grow(start.X, start.Y);
    return map;
}

std::string MapSvg(const LevelGeometry& level, const LevelMap& map) {
    const double margin = 0.5;
    const MapBounds& b = map.Bounds;
    // The view is the bounds plus 0.5 on each side. SVG y grows downward, so every y is negated
    // and the top edge is -MaxY - margin.
    const double width = b.MaxX - b.MinX + 2 * margin, height = b.MaxY - b.MinY + 2 * margin;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
                      Num(b.MinX - margin) + " " + Num(-b.MaxY - margin) + " " + Num(width) + " " +
                      Num(height) + "\">\n";
    out += "<style>.wall{stroke:#e8e8e8;stroke-width:0.03}.ledge{stroke:#7a8aa0;stroke-width:"
           "0.02}.player-start{fill:#30d050}.spawn{fill:#e0a020}.facing{stroke:#ffffff;"
           "stroke-width:0.02}</style>\n";
    out += "<rect class=\"background\" x=\"" + Num(b.MinX - margin) + "\" y=\"" +
           Num(-b.MaxY - margin) + "\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" fill=\"#101418\"/>\n";
    const double span = map.MaxHeight - map.MinHeight;
    for (const MapFloor& floor : map.Floors) {
        // The shade runs from 40 to 100 with height, and blue is 20 more. With heights 0 to 2, a
        // floor at 1 gives t = 0.5 and rgb(70,70,90). On a flat map every floor gets that middle
        // shade.
        const double t = span > 0 ? (floor.Height - map.MinHeight) / span : 0.5;
        const int shade = static_cast<int>(std::lround(40 + 60 * t));
        out += "<polygon class=\"floor\" fill=\"rgb(" + std::to_string(shade) + "," +
               std::to_string(shade) + "," + std::to_string(shade + 20) + ")\" points=\"";
        for (std::size_t k = 0; k < floor.Vertices.size(); ++k) {
            const LevelVertex& p = level.Vertices[static_cast<std::size_t>(floor.Vertices[k])];
            out += (k ? " " : "") + Num(p.X) + "," + Num(-p.Y);
        }
        out += "\"/>\n";
    }
    // Lines come after the floors so they are painted over them.
    for (const MapLine& line : map.Lines) {
        const LevelVertex& a = level.Vertices[static_cast<std::size_t>(line.A)];
        const LevelVertex& c = level.Vertices[static_cast<std::size_t>(line.B)];
        out += std::string("<line class=\"") + (line.Of == MapLine::Kind::Wall ? "wall" : "ledge") +
               "\" x1=\"" + Num(a.X) + "\" y1=\"" + Num(-a.Y) + "\" x2=\"" + Num(c.X) + "\" y2=\"" +
               Num(-c.Y) + "\"/>\n";
    }
    for (std::size_t k = 0; k < level.Starts.size(); ++k) {
        const PlayerStart& s = level.Starts[k];
        // Yaw turns from the level's +y towards -x, degrees.
        const double r = s.Yaw * 3.14159265358979323846 / 180.0;
        // The facing mark is 0.25 long: at yaw 90 from (0, 0) it ends near (-0.25, 0).
        const double fx = s.X - std::sin(r) * 0.25, fy = s.Y + std::cos(r) * 0.25;
        // The first start is the single-player start and gets the player-start class; every later
        // one is a spawn.
        out += std::string("<circle class=\"") + (k == 0 ? "player-start" : "spawn") + "\" cx=\"" +
               Num(s.X) + "\" cy=\"" + Num(-s.Y) + "\" r=\"0.1\"/>\n";
        out += "<line class=\"facing\" x1=\"" + Num(s.X) + "\" y1=\"" + Num(-s.Y) + "\" x2=\"" +
               Num(fx) + "\" y2=\"" + Num(-fy) + "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

} // namespace gobshelf
