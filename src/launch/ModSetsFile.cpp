/*
 * Reads, rewrites and searches the levels folder's set file. ParseModSets and FormatModSets turn
 * its text into ModSet values and back, and ReadModSets fetches the bytes through the platform
 * layer. SaveModSet and DeleteModSet each read every set, change the list in memory and write the
 * whole text again. Sets are matched by game and by name compared without letter case, so saving
 * "Mine" replaces a set called "MINE".
 */
#include "launch/ModSetsFile.h"

#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>

namespace gobshelf {

namespace {

// A set file is small; a longer one is not ours.
constexpr std::size_t kMostSetsBytes = 1u << 20;

// Splits on every tab and keeps empty fields. The loop runs while start <= size, so "a\t" gives
// "a" and "", and an empty line gives one empty field. When no tab is left, find's npos is clamped
// to the line's end.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find('\t', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// A field must be able to stand in one line of the file: it is not empty and holds no tab, CR or
// LF, since ParseModSets splits on these.
bool Writable(std::string_view field) {
    return !field.empty() && field.find_first_of("\t\r\n") == std::string_view::npos;
}

// The file is always rewritten whole, with every set.
bool Write(const std::string& levels, const std::vector<ModSet>& sets, std::string& error) {
    return platform::WriteFileAtomic(platform::JoinPath(levels, kModSetsName), FormatModSets(sets),
                                     &error);
}

} // namespace

std::vector<ModSet> ParseModSets(std::string_view bytes) {
    std::vector<ModSet> sets;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Lines end at LF, and a CR just before it is dropped, so CRLF and LF files parse alike.
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> fields = Fields(line);
        // A set line needs at least a game, a non-empty name and one more field. "JK\tX" has only
        // two fields and is skipped.
        if (fields.size() < 3 || fields[1].empty()) continue;
        ModSet set;
        if (fields[0] == "JK")
            set.Game = GameKind::JK;
        else if (fields[0] == "MotS")
            set.Game = GameKind::MotS;
        else
            continue;
        set.Name = std::string(fields[1]);
        // Empty archive fields, as from doubled tabs, are dropped. A line whose archive fields are
        // all empty yields no set.
        for (std::size_t k = 2; k < fields.size(); ++k)
            if (!fields[k].empty()) set.Archives.emplace_back(fields[k]);
        if (!set.Archives.empty()) sets.push_back(std::move(set));
    }
    return sets;
}

std::string FormatModSets(const std::vector<ModSet>& sets) {
    std::string out;
    for (const ModSet& set : sets) {
        out += std::string(GameLabel(set.Game)) + "\t" + set.Name;
        for (const std::string& archive : set.Archives)
            out += "\t" + archive;
        out += "\r\n";
    }
    return out;
}

std::vector<ModSet> ReadModSets(const std::string& levels) {
    const std::string path = platform::JoinPath(levels, kModSetsName);
    // A missing file, a folder, an unreadable file or one over 1 MiB (1,048,576 bytes) all read as
    // no sets.
    if (platform::KindOfEntry(path) != platform::EntryKind::RegularFile) return {};
    const auto size = platform::FileSize(path);
    if (!size || *size > kMostSetsBytes) return {};
    const auto bytes = platform::ReadWholeFile(path);
    return bytes ? ParseModSets(*bytes) : std::vector<ModSet>{};
}

std::optional<ModSet> FindModSet(const std::vector<ModSet>& sets, GameKind game,
                                 std::string_view name) {
    for (const ModSet& set : sets)
        if (set.Game == game && text::IEquals(set.Name, name)) return set;
    return std::nullopt;
}

bool SaveModSet(const std::string& levels, const ModSet& set, std::string& error) {
    // The fields are checked before the file is touched, so a set that one line could not hold
    // writes nothing.
    if (!Writable(set.Name) || set.Archives.empty() ||
        !std::all_of(set.Archives.begin(), set.Archives.end(), Writable)) {
        error = "a set's name and its mods' names may hold neither a tab nor a line end, and a "
                "set holds at least one mod";
        return false;
    }
    std::vector<ModSet> sets = ReadModSets(levels);
    const auto same = std::find_if(sets.begin(), sets.end(), [&](const ModSet& s) {
        return s.Game == set.Game && text::IEquals(s.Name, set.Name);
    });
    // A set with the same game and name is overwritten where it stands, keeping its place in the
    // file; otherwise the new set goes last.
    if (same != sets.end())
        *same = set;
    else
        sets.push_back(set);
    return Write(levels, sets, error);
}

bool DeleteModSet(const std::string& levels, GameKind game, std::string_view name,
                  std::string& error) {
    std::vector<ModSet> sets = ReadModSets(levels);
    const auto before = sets.size();
    std::erase_if(sets,
                  [&](const ModSet& s) { return s.Game == game && text::IEquals(s.Name, name); });
    // When nothing matched, the file is left unwritten.
    if (sets.size() == before) {
        error = "there is no set of that name";
        return false;
    }
    return Write(levels, sets, error);
}

} // namespace gobshelf
