// The map of generated levels: one room, two rooms joined by an open adjoin, a step between
// two floors, a hidden sector, player starts; and the levels the reader refuses, with where.
#include "details/LevelGeometry.h"
#include "details/LevelMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gobshelf {
namespace {

// Builds a level's text from boxes: each a sector whose floor, ceiling and four walls are
// surfaces; a side may be an opening (an adjoin to the neighbour's side).
class LevelText {
public:
    // Reuses a vertex only when all three coordinates are exactly equal, so boxes that share a
    // corner also share its index; the lookup is a linear scan.
    int Vertex(double x, double y, double z) {
        for (std::size_t k = 0; k < vertices_.size(); ++k)
            if (vertices_[k] == std::array{x, y, z}) return static_cast<int>(k);
        vertices_.push_back({x, y, z});
        return static_cast<int>(vertices_.size() - 1);
    }
    // A box from (x0, y0, z0) to (x1, y1, z1); the side at x1 (or x0) opens through an adjoin
    // of that number when given. Returns its sector.
    int Room(double x0, double y0, double x1, double y1, double z0, double z1,
             std::uint32_t flags = 0, int openX1 = -1, int openX0 = -1) {
        // The box's six surfaces take consecutive numbers from here: floor, ceiling, the y0 wall,
        // the y1 wall, the x1 side, the x0 side.
        const int first = static_cast<int>(surfaces_.size());
        const auto v = [&](double x, double y, double z) { return Vertex(x, y, z); };
        // The floor gets flags 0x1, and every closed side and the ceiling get 0x4. An opening gets
        // flags 0 and the adjoin number in place of -1.
        Surface(0x1, -1, {v(x0, y0, z0), v(x1, y0, z0), v(x1, y1, z0), v(x0, y1, z0)});
        Surface(0x4, -1, {v(x0, y0, z1), v(x0, y1, z1), v(x1, y1, z1), v(x1, y0, z1)});
        Surface(0x4, -1, {v(x0, y0, z0), v(x0, y0, z1), v(x1, y0, z1), v(x1, y0, z0)});
        Surface(0x4, -1, {v(x1, y1, z0), v(x1, y1, z1), v(x0, y1, z1), v(x0, y1, z0)});
        Surface(openX1 < 0 ? 0x4 : 0x0, openX1,
                {v(x1, y0, z0), v(x1, y0, z1), v(x1, y1, z1), v(x1, y1, z0)});
        Surface(openX0 < 0 ? 0x4 : 0x0, openX0,
                {v(x0, y1, z0), v(x0, y1, z1), v(x0, y0, z1), v(x0, y0, z0)});
        // A sector records its first surface and a count of six, which Text writes as the SURFACES
        // line.
        sectors_.push_back({flags, first, static_cast<int>(surfaces_.size()) - first});
        return static_cast<int>(sectors_.size() - 1);
    }
    // Entry k is the adjoin that mirrors adjoin k; for two rooms opened to each other, {1, 0}
    // pairs adjoin 0 with 1.
    void Adjoins(std::vector<int> mirrors) { mirrors_ = std::move(mirrors); }
    void Thing(std::string line) { things_.push_back(std::move(line)); }

    // As real levels write it: sections in any case, comments, intensities after the vertices
    // (four a vertex, as Mysteries of the Sith writes them).
    std::string Text() const {
        // Sections are headed in upper, mixed and lower case across the text, and "#" comment
        // lines are mixed in, so the reader has to cope with both.
        std::string t = "# a level\nSECTION: GEORESOURCE\n\nWorld Colormaps 1\n0: mots.cmp\n";
        t += "World vertices " + std::to_string(vertices_.size()) + "\n#num: x y z\n";
        for (std::size_t k = 0; k < vertices_.size(); ++k)
            t += std::to_string(k) + ":\t" + Num(vertices_[k][0]) + "\t" + Num(vertices_[k][1]) +
                 "\t" + Num(vertices_[k][2]) + "\n";
        // A single texture vertex; every surface vertex below names it as ",0".
        t += "\nWorld texture vertices 1\n0: 0.0 0.0\n\n";
        t += "World adjoins " + std::to_string(mirrors_.size()) + "\n";
        for (std::size_t k = 0; k < mirrors_.size(); ++k)
            t += std::to_string(k) + ": 0x7 " + std::to_string(mirrors_[k]) + " 0.0\n";
        t += "\nWorld surfaces " + std::to_string(surfaces_.size()) + "\n";
        for (std::size_t k = 0; k < surfaces_.size(); ++k) {
            const Surf& s = surfaces_[k];
            char flags[16];
            std::snprintf(flags, sizeof flags, "0x%x", s.Flags);
            // Fixed columns, then the adjoin, the vertex count and its "vertex,texture" pairs. For
            // a single room, surface 0 begins "0:\t3\t0x1\t0x4\t4\t3\t3\t-1\t0.00\t4\t0,0\t1,0",
            // the text the refusal cases edit.
            t += std::to_string(k) + ":\t3\t" + flags + "\t0x4\t4\t3\t3\t" +
                 std::to_string(s.Adjoin) + "\t0.00\t" + std::to_string(s.Vertices.size());
            for (int v : s.Vertices)
                t += "\t" + std::to_string(v) + ",0";
            // Four intensities follow for each vertex, so a four-vertex surface has sixteen.
            for (std::size_t i = 0; i < 4 * s.Vertices.size(); ++i)
                t += "\t0.5000";
            // A trailing comment after the numbers, which the reader must skip.
            t += "   # a comment\n";
        }
        t += "\nSection: SECTORS\nWorld sectors " + std::to_string(sectors_.size()) + "\n";
        for (std::size_t k = 0; k < sectors_.size(); ++k) {
            char flags[16];
            std::snprintf(flags, sizeof flags, "0x%x", sectors_[k].Flags);
            // One block per sector; for a single room its SURFACES line reads "SURFACES\t0\t6".
            t += "SECTOR\t" + std::to_string(k) + "\nFLAGS\t" + flags +
                 "\nAMBIENT LIGHT\t0.00\nCENTER 0 0 0\nRADIUS 1\nVERTICES 0\nSURFACES\t" +
                 std::to_string(sectors_[k].First) + "\t" + std::to_string(sectors_[k].Count) +
                 "\n\n";
        }
        // The templates make walkplayer a player through _walkplayer type=player. World things is
        // always written as 640, however many things follow.
        t += "section: templates\nWorld templates 10\n#name base params\n"
             "_actor none type=actor\n_walkplayer _actor type=player thingflags=0x20000401\n"
             "walkplayer _walkplayer model3d=ky.3do\nend\n";
        t += "SECTION: THINGS\nWorld things 640\n";
        // Thing lines are numbered from 0, in the order Thing was called.
        for (std::size_t k = 0; k < things_.size(); ++k)
            t += std::to_string(k) + ": " + things_[k] + "\n";
        t += "end\n";
        return t;
    }

private:
    struct Surf {
        std::uint32_t Flags;
        int Adjoin;
        std::vector<int> Vertices;
    };
    // Six decimals, so 0 is written "0.000000", the text a refusal case replaces.
    static std::string Num(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6f", v);
        return buffer;
    }
    void Surface(std::uint32_t flags, int adjoin, std::vector<int> vertices) {
        surfaces_.push_back({flags, adjoin, std::move(vertices)});
    }
    // A vertex's index here is its number in the level text.
    std::vector<std::array<double, 3>> vertices_;
    std::vector<Surf> surfaces_;
    struct Sector {
        std::uint32_t Flags;
        int First;
        int Count;
    };
    std::vector<Sector> sectors_;
    std::vector<int> mirrors_;
    std::vector<std::string> things_;
};

// The SVG's lines as "class x1,y1 x2,y2" (ends in either order), and its circles.
std::multimap<std::string, std::string> Shapes(const std::string& svg) {
    // Keyed by the element's class, so equal_range and count can pick walls, ledges, starts and
    // spawns.
    std::multimap<std::string, std::string> out;
    // Returns the attribute's value or an empty string. The start skips the space, the name, the
    // equals sign and the opening quote, hence name.size() + 3.
    const auto attr = [](std::string_view element, std::string_view name) {
        const std::size_t at = element.find(" " + std::string(name) + "=\"");
        if (at == std::string_view::npos) return std::string();
        const std::size_t start = at + name.size() + 3;
        return std::string(element.substr(start, element.find('"', start) - start));
    };
    std::size_t at = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        const std::size_t end = svg.find('>', at);
        const std::string_view e = std::string_view(svg).substr(at, end - at);
        const std::string cls = attr(e, "class");
        // Lines of class "facing" are ignored.
        if (e.starts_with("<line") && cls != "facing") {
            std::string a = attr(e, "x1") + "," + attr(e, "y1"),
                        b = attr(e, "x2") + "," + attr(e, "y2");
            // Sorting the two ends as strings makes direction irrelevant: ends "2,0" and "0,0"
            // both come out as "0,0 2,0".
            if (b < a) std::swap(a, b);
            out.emplace(cls, a + " " + b);
        } else if (e.starts_with("<circle")) {
            out.emplace(cls, attr(e, "cx") + "," + attr(e, "cy"));
        }
        // The search resumes at this element's '>', so the next '<' found is the next element.
        at = end;
    }
    return out;
}

std::multimap<std::string, std::string> MapOf(const LevelText& level) {
    // A geometry that cannot be read fails the test with the reader's problem.
    const GeometryRead read = ReadLevelGeometry(level.Text());
    EXPECT_TRUE(read.Geometry) << read.Problem;
    // Returning an empty map lets the later checks fail without dereferencing an absent geometry.
    if (!read.Geometry) return {};
    return Shapes(MapSvg(*read.Geometry, DrawLevelMap(*read.Geometry)));
}

TEST(LevelMap, GeneratedLevels) {
    {
        // The map turns the level's y round. The room from (0,0) to (2,2) gives walls at y 0 and
        // -2, and the player start below at level (1,2) is drawn at "1,-2".
        SCOPED_TRACE("one room: four walls");
        LevelText level;
        level.Room(0, 0, 2, 2, 0, 1);
        const auto shapes = MapOf(level);
        // The sorted vector makes the comparison independent of the order walls are drawn in.
        std::vector<std::pair<std::string, std::string>> got(shapes.begin(), shapes.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"wall", "0,-2 0,0"},
                                                                         {"wall", "0,-2 2,-2"},
                                                                         {"wall", "0,0 2,0"},
                                                                         {"wall", "2,-2 2,0"}}));
    }
    {
        SCOPED_TRACE("two rooms joined by an open adjoin: no line across it");
        LevelText level;
        // The first room's x1 side opens through adjoin 0 and the second room's x0 side opens
        // through adjoin 1; both lie on x = 2.
        level.Room(0, 0, 2, 2, 0, 1, 0, 0);
        level.Room(2, 0, 4, 2, 0, 1, 0, -1, 1);
        level.Adjoins({1, 0});
        const auto shapes = MapOf(level);
        // Each room draws three closed walls, 3 + 3 = 6; the shared opening at x = 2 is drawn as
        // nothing.
        EXPECT_EQ(shapes.count("wall"), 6u);
        EXPECT_EQ(shapes.count("ledge"), 0u);
        for (const auto& [cls, line] : shapes)
            EXPECT_NE(line, "2,-2 2,0") << cls;
    }
    {
        SCOPED_TRACE("a step up into the second room: a ledge where each floor ends");
        LevelText level;
        level.Room(0, 0, 2, 2, 0, 1, 0, 0);
        // The second floor is at 0.5, so the opening at x = 2 joins floors at different heights.
        level.Room(2, 0, 4, 2, 0.5, 1, 0, -1, 1);
        level.Adjoins({1, 0});
        const auto shapes = MapOf(level);
        EXPECT_EQ(shapes.count("wall"), 6u);
        const auto ledges = shapes.equal_range("ledge");
        std::vector<std::string> found;
        for (auto it = ledges.first; it != ledges.second; ++it)
            found.push_back(it->second);
        // The same segment appears twice, once from each sector's side of the step.
        EXPECT_EQ(found, (std::vector<std::string>{"2,-2 2,0", "2,-2 2,0"}));
    }
    {
        SCOPED_TRACE("a sector hidden from the map is left out");
        LevelText level;
        level.Room(0, 0, 2, 2, 0, 1, 0, 0);
        // The hidden flag goes on the second room, the one that reaches x = 4.
        level.Room(2, 0, 4, 2, 0, 1, kSectorHiddenOnMap, -1, 1);
        level.Adjoins({1, 0});
        const auto shapes = MapOf(level);
        // Only the first room's three closed walls remain, and no shape touches x = 4.
        EXPECT_EQ(shapes.count("wall"), 3u);
        for (const auto& [cls, line] : shapes)
            EXPECT_EQ(line.find("4,"), std::string::npos) << line;
    }
    {
        SCOPED_TRACE("player starts: the first is the single-player start");
        LevelText level;
        level.Room(0, 0, 4, 4, 0, 1);
        // After the template and name come the position, here (1.0, 2.0, 0.0), and the remaining
        // fields of a thing line.
        level.Thing("walkplayer\tstart\t1.0\t2.0\t0.0\t0.0\t90.0\t0.0\t0");
        level.Thing("ghost\tcamera\t3.0\t3.0\t0.0\t0.0\t0.0\t0.0\t0");
        // An upper-case WALKPLAYER is still a player start; being the second one, it becomes a
        // spawn, drawn at (3,-1).
        level.Thing("WALKPLAYER\tspawn\t3.0\t1.0\t0.0\t0.0\t0.0\t0.0\t0\tthingflags=0x1");
        const auto shapes = MapOf(level);
        EXPECT_EQ(shapes.find("player-start")->second, "1,-2");
        EXPECT_EQ(shapes.find("spawn")->second, "3,-1");
        // The ghost thing is no player start and adds no spawn.
        EXPECT_EQ(shapes.count("spawn"), 1u);
    }
}

TEST(LevelGeometry, RefusesWhatDoesNotHoldTogether) {
    LevelText two;
    two.Room(0, 0, 2, 2, 0, 1);
    // The well-formed text of one room: 8 vertices, 6 surfaces, 1 sector; every case below alters
    // it in one place.
    const std::string good = two.Text();
    // Only the first occurrence is changed. If the text is missing, the test fails and the case
    // runs on the unchanged text.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
        const char* said;
    } cases[] = {
        {"cut short in its surfaces", good.substr(0, good.find("3:\t3\t")),
         "it ends after 3 of its 6 surfaces"},
        {"a count that does not match", replaced("World sectors 1", "World sectors 2"),
         "it ends before sector 1 of 2"},
        {"a vertex out of range", replaced("4\t0,0\t1,0", "4\t99999,0\t1,0"),
         "surface 0 names vertex 99,999 of 8"},
        {"a surface with two vertices",
         replaced("\t3\t0x1\t0x4\t4\t3\t3\t-1\t0.00\t4", "\t3\t0x1\t0x4\t4\t3\t3\t-1\t0.00\t2"),
         "surface 0 has 2 vertices, fewer than three"},
        {"a number that does not parse", replaced("0:\t0.000000", "0:\t0.0x0"),
         "holds a number that does not read"},
        {"no surfaces at all", replaced("World surfaces", "World surfacez"),
         "it has no \"world surfaces\" line"},
        {"a sector's surfaces beyond the list", replaced("SURFACES\t0\t6", "SURFACES\t4\t6"),
         "sector 0 names surfaces 4 to 6 more, of 6"},
    };
    // Every refusal shares one opening phrase and must also say where the text went wrong.
    for (const auto& c : cases) {
        const GeometryRead read = ReadLevelGeometry(c.text);
        EXPECT_FALSE(read.Geometry) << c.name;
        EXPECT_NE(read.Problem.find("this level's geometry could not be read: "), std::string::npos)
            << c.name;
        EXPECT_NE(read.Problem.find(c.said), std::string::npos) << c.name << ": " << read.Problem;
    }
    // The unchanged text reads, so each refusal comes from its own change.
    EXPECT_TRUE(ReadLevelGeometry(good).Geometry);
}

} // namespace
} // namespace gobshelf
