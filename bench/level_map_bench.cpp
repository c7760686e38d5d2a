// Times reading a level's geometry and drawing its map at 2,000 and 8,000 surfaces, beside the
// floor of reading the level's bytes from disk in the same run. The levels are generated: a
// grid of box rooms joined by open adjoins, floors at two heights (so there are ledges), with
// player starts; each figure is the best of several runs. Exits with 1 when the larger level
// takes more than 100 ms to read and draw.
#include "BestOf.h"
#include "details/LevelGeometry.h"
#include "details/LevelMap.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace gobshelf;

namespace {

// A side-by-side grid of rooms, each six surfaces; neighbours in a row are joined by an open
// adjoin, every other room's floor a step higher.
std::string GridLevel(int rooms) {
    // Vertices are deduplicated by exact coordinates, so corners shared by neighbouring rooms get
    // a single vertex number.
    std::map<std::tuple<double, double, double>, int> index;
    std::string vertices, surfaces, adjoins, sectors;
    int vertexCount = 0, surfaceCount = 0, adjoinCount = 0;
    // Returns the number of an existing vertex, or writes a new one; numbers are given in order of
    // first use.
    const auto v = [&](double x, double y, double z) {
        const auto key = std::make_tuple(x, y, z);
        if (const auto it = index.find(key); it != index.end()) return it->second;
        char line[96];
        std::snprintf(line, sizeof line, "%d: %.6f %.6f %.6f\n", vertexCount, x, y, z);
        vertices += line;
        index[key] = vertexCount;
        return vertexCount++;
    };
    // Writes one surface line with the given adjoin number, its vertex count, each vertex followed
    // by ",0", and one 0.7 per vertex; only floors are called with flags set.
    const auto surface = [&](unsigned flags, int adjoin, std::vector<int> vs) {
        surfaces += std::to_string(surfaceCount++) + ": 5 0x" + (flags ? "1" : "4") +
                    " 0x4 4 3 3 " + std::to_string(adjoin) + " 0.0 " + std::to_string(vs.size());
        for (int x : vs)
            surfaces += " " + std::to_string(x) + ",0";
        for (std::size_t k = 0; k < vs.size(); ++k)
            surfaces += " 0.7";
        surfaces += "\n";
    };
    // Rows of 40 rooms, each room 2 units square.
    const int perRow = 40;
    for (int r = 0; r < rooms; ++r) {
        // Room r = 41 sits in row 1, column 1, spanning x 2 to 4 and y 2 to 4.
        const double x0 = (r % perRow) * 2.0, y0 = (r / perRow) * 2.0, x1 = x0 + 2, y1 = y0 + 2;
        // Even rooms have their floor at 0 and odd rooms at 0.5, so neighbouring rooms meet at a
        // ledge; every ceiling is at 3.
        const double z0 = (r % 2) * 0.5, z1 = 3;
        // There is no opening on the right for the last room in a row or the last room overall,
        // and none on the left for the first room in a row.
        const bool openRight = (r % perRow) != perRow - 1 && r + 1 < rooms;
        const bool openLeft = (r % perRow) != 0;
        // The index of the room's first surface, which its sector line refers to along with the
        // six that follow.
        const int first = surfaceCount;
        // Floor, then ceiling, then the solid walls at y0 and y1; the x walls follow once their
        // adjoins are known.
        surface(1, -1, {v(x0, y0, z0), v(x1, y0, z0), v(x1, y1, z0), v(x0, y1, z0)});
        surface(0, -1, {v(x0, y0, z1), v(x0, y1, z1), v(x1, y1, z1), v(x1, y0, z1)});
        surface(0, -1, {v(x0, y0, z0), v(x0, y0, z1), v(x1, y0, z1), v(x1, y0, z0)});
        surface(0, -1, {v(x1, y1, z0), v(x1, y1, z1), v(x0, y1, z1), v(x0, y1, z0)});
        int right = -1, left = -1;
        if (openRight) {
            right = adjoinCount++;
            adjoins += std::to_string(right) + ": 0x7 " + std::to_string(right + 1) + " 0.0\n";
        }
        if (openLeft) {
            left = adjoinCount++;
            adjoins += std::to_string(left) + ": 0x7 " + std::to_string(left - 1) + " 0.0\n";
        }
        // The walls at x1 and x0 carry the right and left adjoin numbers, or -1 where the room is
        // closed.
        surface(0, right, {v(x1, y0, z0), v(x1, y0, z1), v(x1, y1, z1), v(x1, y1, z0)});
        surface(0, left, {v(x0, y1, z0), v(x0, y1, z1), v(x0, y0, z1), v(x0, y0, z0)});
        sectors += "SECTOR " + std::to_string(r) + "\nFLAGS 0x0\nSURFACES " +
                   std::to_string(first) + " 6\n";
    }
    std::string things;
    // 16 player starts, at x = 1, 3, … 31, all with y = 1 and z = 0.5.
    for (int k = 0; k < 16; ++k)
        things += std::to_string(k) + ": walkplayer p " + std::to_string(k * 2 + 1) +
                  ".0 1.0 0.5 0 90 0 0\n";
    return "SECTION: GEORESOURCE\nWorld vertices " + std::to_string(vertexCount) + "\n" + vertices +
           "World adjoins " + std::to_string(adjoinCount) + "\n" + adjoins + "World surfaces " +
           std::to_string(surfaceCount) + "\n" + surfaces + "SECTION: SECTORS\nWorld sectors " +
           std::to_string(rooms) + "\n" + sectors +
           "SECTION: TEMPLATES\nWorld templates 2\n_walkplayer none type=player\n"
           "walkplayer _walkplayer\nend\nSECTION: THINGS\nWorld things 640\n" +
           things + "end\n";
}

} // namespace

int main() {
    const auto folder = platform::MakeTempFolder({}, "gobshelf-bench-");
    if (!folder) return 2;
    int status = 0;
    for (const int surfaces : {2000, 8000}) {
        // The rooms come out to surfaces / 6, so 2000 gives 333 rooms with 1998 surfaces, and 8000
        // gives 1333 rooms with 7998.
        const std::string text = GridLevel(surfaces / 6);
        const std::string path = platform::JoinPath(*folder, "level.jkl");
        // Written to disk so that the floor reads a real file of the same bytes.
        if (!platform::WriteFileAtomic(path, text)) return 2;
        std::size_t lines = 0;
        // Accumulating the sizes keeps each read's result in use.
        const double read =
            bench::BestMs(7, [&] { lines += platform::ReadWholeFile(path)->size(); });
        std::size_t drawn = 0;
        // Parsing is timed from the text already in memory, so the disk read is not part of it.
        const double parse =
            bench::BestMs(7, [&] { drawn += ReadLevelGeometry(text).Geometry.has_value(); });
        // Parsed once more, untimed, to supply the geometry that drawing and the SVG need.
        const GeometryRead level = ReadLevelGeometry(text);
        if (!level.Geometry) {
            std::printf("%s\n", level.Problem.c_str());
            return 2;
        }
        LevelMap map;
        // Each drawing replaces map, which is then kept for the SVG timing and for the line count
        // that gets printed.
        const double draw = bench::BestMs(7, [&] { map = DrawLevelMap(*level.Geometry); });
        const double svg = bench::BestMs(7, [&] { drawn += MapSvg(*level.Geometry, map).size(); });
        std::printf("%5zu surfaces, %7.0f KB: read the bytes %6.2f ms; geometry %6.2f ms "
                    "(%.1f x); map %6.2f ms (%zu lines); SVG %6.2f ms\n",
                    level.Geometry->Surfaces.size(), text.size() / 1024.0, read, parse,
                    parse / std::max(read, 1e-6), draw, map.Lines.size(), svg);
        // Only the larger level counts toward the exit status, and only geometry plus map time is
        // counted; reading the file and making the SVG are excluded.
        if (surfaces == 8000 && parse + draw > 100) status = 1;
    }
    (void)platform::RemoveTree(*folder);
    return status;
}
