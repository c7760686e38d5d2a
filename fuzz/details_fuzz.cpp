// The details window's readers over arbitrary bytes: the package scan (episode.jk level lines,
// the level folder, the strings file) when the bytes form a container, and the level inspection
// and the one-level cut over the bytes as they are.
#include "catalogue/GobReader.h"
#include "core/Host.h"
#include "details/EpisodeScan.h"
#include "details/LevelCut.h"
#include "details/LevelInspection.h"
#include "details/PackageLines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace gobshelf;

namespace {

// A name a level is written under never has a folder part and is never "." or "..".
void CheckPlain(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos)
        __builtin_trap();
}

// Every line of a cut ends with CR LF and holds no other break.
void CheckCut(const std::string& cut) {
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (cut[i] == '\r' && (i + 1 >= cut.size() || cut[i + 1] != '\n')) __builtin_trap();
        if (cut[i] == '\n' && (i == 0 || cut[i - 1] != '\r')) __builtin_trap();
    }
    if (!cut.empty() && cut.back() != '\n') __builtin_trap();
}

void Inspect(std::string_view bytes, const LevelRow& row, std::int32_t cogOffset,
             std::int32_t cogLength) {
    for (bool raised : {false, true}) {
        const LevelInspection seen = InspectLevel(bytes, row, cogOffset, cogLength, raised);
        if (seen.Counts.Walkplayers < 0) __builtin_trap();
        for (const LevelText& t : seen.Texts)
            if (t.Height < 0) __builtin_trap();
        if (seen.Offer.Enabled != !seen.Offer.Tooltip.empty()) __builtin_trap();
        CheckCut(CutLevel(bytes, row.DataOffset, row.DataLength, {true, true, raised}));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    GobReader reader;
    if (reader.OpenMemory(std::string(bytes))) {
        DetailsState details;
        NullHost host;
        const std::unordered_map<std::string, int> counts = {{"mat\\a.mat", 2}, {"jkl\\", 1}};
        details = ScanEpisodePackage(reader, "fuzz.gob", counts, host);
        if (!LocationInside(size, details.CogStringsOffset, details.CogStringsLength))
            __builtin_trap();
        if (details.ResourceClash == details.ClashNames.empty()) __builtin_trap();
        std::size_t inspected = 0;
        for (const LevelRow& row : details.EpisodeLevelTable) {
            CheckPlain(row.LevelFile);
            if (!LocationInside(size, row.DataOffset, row.DataLength)) __builtin_trap();
            if (inspected++ < 8)
                Inspect(bytes, row, details.CogStringsOffset, details.CogStringsLength);
            const auto name = LevelCutFileName(row.LevelFile);
            if (!name) __builtin_trap();
            CheckPlain(*name);
            OneLevelEpisodeFile(details.EpisodeName, *name);
        }
        DistinctClashNames(details.ClashNames);
    }

    // The bytes as a level file and as a strings file, whole and at a location taken from
    // their first eight bytes (often outside them).
    LevelRow row{"01narshadda.jkl", "01NARSHADDA.JKL", 0, static_cast<std::int32_t>(size)};
    Inspect(bytes, row, 0, static_cast<std::int32_t>(size));
    if (size >= 8) {
        std::memcpy(&row.DataOffset, data, 4);
        std::memcpy(&row.DataLength, data + 4, 4);
        Inspect(bytes, row, row.DataOffset, row.DataLength);
    }
    // And as episode.jk and strings lines.
    ForEachPackageLine(bytes, 0, static_cast<std::int64_t>(size),
                       [](std::string_view line, std::size_t) {
                           if (const auto file = LevelFileOfEpisodeLine(line)) CheckPlain(*file);
                           TypeOfEpisodeLine(line);
                           CogStringOfLine(line);
                           TextHeight(line);
                       });
    return 0;
}
