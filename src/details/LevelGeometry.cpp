/*
 * Parses a level's text into vertices, adjoins, surfaces, sectors and player starts, or into one
 * message saying where the reading stopped. MeaningfulLines first strips comments and blanks, and
 * keeps each line's number for the messages. Reader finds each section by its header line, checks
 * its count and reads that many records in order. Vertices and adjoins are read before surfaces so
 * each surface's indices can be checked against them. Sectors come after surfaces so their surface
 * ranges can be checked and stamped onto the surfaces. A failure stores its reason in problem_ and
 * ends the read; the starts never fail it.
 */
#include "details/LevelGeometry.h"

#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace gobshelf {

namespace {

// Far more than any level holds; a count beyond it is not a level's.
constexpr long long kMostRecords = 1'000'000;
constexpr int kMostSurfaceVertices = 24; // the engine's own limit
// Bounds the base-chain walk in isPlayer, so a cycle of templates ends instead of looping.
constexpr int kMostTemplateDepth = 64;

// Inserts a comma every three digits from the right, stepping over a minus sign: -1234567 gives
// -1,234,567, 1000 gives 1,000, and -123 stays as it is.
std::string Thousands(long long n) {
    std::string digits = std::to_string(n);
    const std::size_t sign = n < 0 ? 1 : 0;
    for (std::size_t at = digits.size(); at > 3 + sign; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// The level's lines without comments and blanks around, empty ones left out, each with its
// line number.
struct Line {
    std::string_view Text;
    // Counts from 1, with a CR LF pair as one break; used only in messages.
    std::size_t Number = 0;
};

std::vector<Line> MeaningfulLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0, number = 0;
    while (start < text.size()) {
        // A line ends at a CR or an LF; the last line may have no break.
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        // A CR followed by an LF is one break, so CR LF files number their lines as LF files do.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
        // Everything from the first '#' on is a comment.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Only a ';' at the very first character, before any trimming, makes the whole line a
        // comment.
        if (!line.empty() && line.front() == ';') line = {};
        if (!line.empty() && line.front() == ';') line = {};
        line = text::TrimBlanks(line);
        while (!line.empty() && (line.back() == '\t' || line.back() == ' '))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == '\t' || line.front() == ' '))
            line.remove_prefix(1);
        // Empty lines are left out but still counted, so later numbers match the file.
        if (!line.empty()) lines.push_back({line, number});
    }
    return lines;
}

// Words as the engine splits its lines: at blanks, tabs and commas ("3,0" is two words).
std::vector<std::string_view> Words(std::string_view line) {
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && separator(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !separator(line[at]))
            ++at;
        // Runs of separators give no empty words.
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

std::optional<double> Number(std::string_view word) {
    // from_chars does not accept a leading '+', so it is dropped first. The whole word must parse,
    // and inf or nan are refused.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> Integer(std::string_view word) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Unlike Number, this fails on a leading '+' and on any trailing text.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// "0x4000" or "16384".
std::optional<std::uint32_t> Flags(std::string_view word) {
    unsigned long long value = 0;
    int base = 10;
    // Only "0x" with digits after it switches to hexadecimal; a bare "0x" fails in base 10 because
    // the x is left over.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // Signs and values above 32 bits are refused.
    if (error != std::errc() || end != word.data() + word.size() || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

class Reader {
public:
    explicit Reader(std::string_view text) : lines_(MeaningfulLines(text)) {}

    // On failure Geometry is not set and Problem carries the prefixed reason.
    GeometryRead Read() {
        GeometryRead result;
        LevelGeometry g;
        if (!ReadAll(g)) {
            result.Problem = "this level's geometry could not be read: " + problem_;
            return result;
        }
        result.Geometry = std::move(g);
        return result;
    }

private:
    // Returns false so that a check can record its reason and fail in one statement.
    bool Fail(std::string why) {
        problem_ = std::move(why);
        return false;
    }

    // The index of the line that starts with the words given (case-blind), from `from` on.
    std::optional<std::size_t> Find(std::string_view words, std::size_t from = 0) const {
        for (std::size_t k = from; k < lines_.size(); ++k)
            if (text::IStartsWith(lines_[k].Text, words)) return k;
        return std::nullopt;
    }

    // "World vertices 1234": the line's index and the count, bounded.
    bool Header(std::string_view words, std::size_t& at, long long& count, bool needed = true) {
        // The search always starts at the first line, so the first matching header wins wherever
        // it stands.
        const auto found = Find(words);
        // An optional header that is absent returns false and records no message.
        if (!found) return needed ? Fail("it has no \"" + std::string(words) + "\" line") : false;
        const auto w = Words(lines_[*found].Text);
        // The count is the line's last word and must lie between 0 and kMostRecords; 2,000,000
        // fails even for an optional header.
        const auto n = w.empty() ? std::nullopt : Integer(w.back());
        if (!n || *n < 0 || *n > kMostRecords)
            return Fail("line " + std::to_string(lines_[*found].Number) + ": \"" +
                        std::string(lines_[*found].Text) + "\" gives no count it can hold");
        // The records start on the next meaningful line.
        at = *found + 1;
        count = *n;
        return true;
    }

    // The next count lines, each "N: ..." (the engine goes by the lines' order, not by N);
    // visit gets the words after it.
    template <class Visit>
    bool Records(std::size_t at, long long count, std::string_view what, Visit&& visit) {
        // Records must be consecutive meaningful lines; running out of lines before count fails
        // the read.
        for (long long k = 0; k < count; ++k, ++at) {
            if (at >= lines_.size())
                return Fail("it ends after " + Thousands(k) + " of its " + Thousands(count) + " " +
                            std::string(what));
            const Line& line = lines_[at];
            auto w = Words(line.Text);
            // The first word must be an integer followed by a colon, such as "12:"; its value is
            // never compared with k.
            if (w.empty() || w.front().back() != ':' ||
                !Integer(w.front().substr(0, w.front().size() - 1)))
                return Fail("line " + std::to_string(line.Number) + " should be " +
                            std::string(what) + " " + Thousands(k) + " of " + Thousands(count));
            // The numbering word is removed, so visit's w[0] is the first field.
            w.erase(w.begin());
            if (!visit(w, line)) return false;
        }
        return true;
    }

    bool ReadAll(LevelGeometry& g) {
        std::size_t at = 0;
        long long count = 0;
        // Each header is searched from the first line, so the sections are read in this fixed
        // order wherever they stand in the file.
        if (!Header("world vertices", at, count)) return false;
        g.Vertices.reserve(static_cast<std::size_t>(count));
        if (!Records(at, count, "vertices", [&](const auto& w, const Line& line) {
                if (w.size() < 3)
                    return Fail("vertex line " + std::to_string(line.Number) +
                                " has no x, y and z");
                // Words after the third are ignored.
                const auto x = Number(w[0]), y = Number(w[1]), z = Number(w[2]);
                if (!x || !y || !z)
                    return Fail("line " + std::to_string(line.Number) + ": \"" +
                                std::string(line.Text) + "\" holds a number that does not read");
                g.Vertices.push_back({*x, *y, *z});
                return true;
            }))
            return false;

        if (!Header("world adjoins", at, count)) return false;
        if (!Records(at, count, "adjoins", [&](const auto& w, const Line& line) {
                // Both the flags and the mirror must read, so a record needs at least two words.
                const auto flags = w.size() >= 2 ? Flags(w[0]) : std::nullopt;
                const auto mirror = w.size() >= 2 ? Integer(w[1]) : std::nullopt;
                if (!flags || !mirror)
                    return Fail("adjoin line " + std::to_string(line.Number) + " does not read");
                g.Adjoins.push_back(
                    {*flags, static_cast<int>(std::clamp<long long>(*mirror, -1, kMostRecords))});
                return true;
            }))
            return false;

        if (!Header("world surfaces", at, count)) return false;
        g.Surfaces.reserve(static_cast<std::size_t>(count));
        long long index = 0;
        if (!Records(at, count, "surfaces", [&](const auto& w, const Line& line) {
                // material, surface flags, face flags, geometry, light, texture modes, adjoin,
                // extra light, the vertex count, then "vertex,texture vertex" pairs.
                const std::string where = "surface " + Thousands(index);
                // index counts the records read so far, for the messages, apart from their "N:"
                // numbering.
                ++index;
                // Nine fixed fields come before the vertex list.
                if (w.size() < 9)
                    return Fail(where + " (line " + std::to_string(line.Number) + ") is cut short");
                const auto flags = Flags(w[1]);
                const auto adjoin = Integer(w[6]);
                const auto n = Integer(w[8]);
                if (!flags || !adjoin || !n)
                    return Fail(where + " (line " + std::to_string(line.Number) +
                                ") holds a number that does not read");
                if (*n < 3)
                    return Fail(where + " has " + std::to_string(*n) +
                                " vertices, fewer than three");
                // Each vertex takes two words, vertex and texture vertex, so a four-vertex surface
                // needs 9 + 8 = 17 words. A count above 24 is refused before the word count is
                // checked.
                if (*n > kMostSurfaceVertices || w.size() < 9 + 2 * static_cast<std::size_t>(*n))
                    return Fail(where + " names " + Thousands(*n) +
                                " vertices but does not list them");
                // -1 means no adjoin; any other value must index an adjoin already read, which is
                // why the adjoins come first.
                if (*adjoin < -1 || *adjoin >= static_cast<long long>(g.Adjoins.size()))
                    return Fail(where + " names adjoin " + Thousands(*adjoin) + " of " +
                                Thousands(static_cast<long long>(g.Adjoins.size())));
                LevelSurface s;
                s.Flags = *flags;
                s.Adjoin = static_cast<int>(*adjoin);
                for (long long v = 0; v < *n; ++v) {
                    // Only the words at offsets 9, 11, 13 and so on are read as vertices; the
                    // texture-vertex words between them are skipped.
                    const auto vertex = Integer(w[9 + 2 * static_cast<std::size_t>(v)]);
                    if (!vertex) return Fail(where + " lists a vertex that does not read");
                    if (*vertex < 0 || *vertex >= static_cast<long long>(g.Vertices.size()))
                        return Fail(where + " names vertex " + Thousands(*vertex) + " of " +
                                    Thousands(static_cast<long long>(g.Vertices.size())));
                    s.Vertices.push_back(static_cast<int>(*vertex));
                }
                g.Surfaces.push_back(std::move(s));
                return true;
            }))
            return false;
        for (LevelAdjoin& a : g.Adjoins)
            if (a.Mirror >= static_cast<int>(g.Adjoins.size())) a.Mirror = -1;

        // Sectors need the surfaces, to check and stamp their ranges; the starts come last and
        // cannot fail the read.
        if (!ReadSectors(g)) return false;
        ReadStarts(g);
        return true;
    }

    bool ReadSectors(LevelGeometry& g) {
        std::size_t at = 0;
        long long count = 0;
        if (!Header("world sectors", at, count)) return false;
        // Sectors start with their default values; any that no line names fail the check at the
        // end.
        g.Sectors.resize(static_cast<std::size_t>(count));
        std::vector<bool> seen(g.Sectors.size(), false);
        int current = -1;
        // The sector lines run until a line that starts with "section", or until the lines end.
        for (; at < lines_.size(); ++at) {
            const auto w = Words(lines_[at].Text);
            if (text::IStartsWith(lines_[at].Text, "section")) break;
            // Flags and surfaces lines apply to the most recent sector line; those before any
            // sector line are ignored.
            if (w.size() >= 2 && text::IEquals(w[0], "sector")) {
                const auto n = Integer(w[1]);
                if (!n || *n < 0 || *n >= count)
                    return Fail("line " + std::to_string(lines_[at].Number) + " names sector " +
                                std::string(w[1]) + " of " + Thousands(count));
                current = static_cast<int>(*n);
                // A sector named twice is simply read again, and its later lines override the
                // earlier ones.
                seen[static_cast<std::size_t>(current)] = true;
            } else if (current >= 0 && w.size() >= 2 && text::IEquals(w[0], "flags")) {
                const auto flags = Flags(w[1]);
                if (!flags) return Fail("sector " + Thousands(current) + "'s flags do not read");
                g.Sectors[static_cast<std::size_t>(current)].Flags = *flags;
            } else if (current >= 0 && w.size() >= 3 && text::IEquals(w[0], "surfaces")) {
                const auto first = Integer(w[1]), n = Integer(w[2]);
                const long long surfaces = static_cast<long long>(g.Surfaces.size());
                // first may equal the surface count only with n of 0. Comparing n with surfaces -
                // first avoids overflowing first + n. With 100 surfaces, 90 and 10 pass, while 95
                // and 10 fail.
                if (!first || !n || *first < 0 || *n < 0 || *first > surfaces ||
                    *n > surfaces - *first)
                    return Fail("sector " + Thousands(current) + " names surfaces " +
                                std::string(w[1]) + " to " + std::string(w[2]) + " more, of " +
                                Thousands(surfaces));
                LevelSector& s = g.Sectors[static_cast<std::size_t>(current)];
                s.FirstSurface = static_cast<int>(*first);
                s.SurfaceCount = static_cast<int>(*n);
                // A surface that falls in two sectors' ranges keeps the later sector.
                for (long long k = *first; k < *first + *n; ++k)
                    g.Surfaces[static_cast<std::size_t>(k)].Sector = current;
            }
        }
        // Every sector number below count must have appeared on a sector line.
        for (std::size_t k = 0; k < seen.size(); ++k)
            if (!seen[k])
                return Fail("it ends before sector " + Thousands(static_cast<long long>(k)) +
                            " of " + Thousands(count));
        return true;
    }

    // The templates' bases, and which of them is the player's type; then the things whose
    // template resolves to it.
    void ReadStarts(LevelGeometry& g) {
        std::unordered_map<std::string, std::string> base;
        std::unordered_map<std::string, bool> player;
        std::size_t at = 0;
        long long count = 0;
        // Templates are optional. With no header, or with a count that does not read, no template
        // is a player, so no starts are found.
        if (Header("world templates", at, count, false)) {
            // The count bounds the lines read; a line with fewer than two words, or one starting
            // with "end", stops earlier.
            for (long long k = 0; k < count && at < lines_.size(); ++k, ++at) {
                const auto w = Words(lines_[at].Text);
                if (w.size() < 2 || text::IStartsWith(lines_[at].Text, "end")) break;
                const std::string name = text::UpperAscii(w[0]);
                // Names are upper-cased so the base chain and the things' template names match in
                // any case; a repeated name keeps its last base.
                base[name] = text::UpperAscii(w[1]);
                for (std::size_t p = 2; p < w.size(); ++p)
                    if (text::IEquals(w[p], "type=player")) player[name] = true;
            }
        }
        problem_.clear();
        // Follows a template's base chain until it reaches a template marked as a player, a name
        // with no base, a template that is its own base, or 64 steps. A based on B, based on a
        // player-marked C, gives true.
        const auto isPlayer = [&](std::string name) {
            for (int depth = 0; depth < kMostTemplateDepth; ++depth) {
                if (player.contains(name)) return true;
                const auto it = base.find(name);
                if (it == base.end() || it->second == name) return false;
                name = it->second;
            }
            return false;
        };
        // Without a things header the level has no starts.
        if (!Header("world things", at, count, false)) return;
        // The count is a capacity: the things listed end where a line is no "N: ..." record.
        for (; at < lines_.size(); ++at) {
            const auto w = Words(lines_[at].Text);
            // A line with fewer than ten words, or whose first word has no colon, is not a thing.
            // It is skipped unless it starts with "end" or "section", which close the list.
            if (w.size() < 10 || w[0].back() != ':') {
                if (text::IStartsWith(lines_[at].Text, "end") ||
                    text::IStartsWith(lines_[at].Text, "section"))
                    break;
                continue;
            }
            // w[1] is the thing's template; only things whose chain reaches a player template
            // become starts.
            if (!isPlayer(text::UpperAscii(w[1]))) continue;
            const auto x = Number(w[3]), y = Number(w[4]), z = Number(w[5]), yaw = Number(w[7]);
            // The words at offsets 3, 4, 5 and 7 give x, y, z and the yaw; a thing with any of
            // them unreadable is skipped without a message.
            if (x && y && z && yaw) g.Starts.push_back({*x, *y, *z, *yaw});
        }
    }

    std::vector<Line> lines_;
    std::string problem_;
};

} // namespace

GeometryRead ReadLevelGeometry(std::string_view text) {
    // Each call builds a new Reader, which holds the lines for this one read.
    return Reader(text).Read();
}

} // namespace gobshelf
