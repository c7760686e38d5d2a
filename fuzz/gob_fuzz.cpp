// Container reader and episode reading over arbitrary bytes, opened from memory.
#include "catalogue/Episode.h"
#include "catalogue/GobReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace gobshelf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GobReader reader;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!reader.OpenMemory(bytes)) {
        if (reader.Error() == GobError::None || reader.ErrorText().empty()) __builtin_trap();
        return 0;
    }
    // Every entry the reader hands out lies inside the file.
    for (const GobEntry& e : reader.Entries()) {
        if (e.Offset < 0 || e.Length < 0 ||
            static_cast<std::int64_t>(e.Offset) + e.Length > reader.FileLength())
            __builtin_trap();
        if (e.Name.size() > 128) __builtin_trap();
    }
    reader.FindEntry("episode.jk");
    const EpisodeInfo info = ReadEpisodeInfo(reader);
    // A level's archive name stays one plain file name in the game's folder.
    for (GameKind game : kAllGames) {
        const std::string archive = LevelArchiveName(game, info.LevelType, info.RawTitle);
        if (archive.find_first_of("/\\\"' ") != std::string::npos) __builtin_trap();
    }
    KindOfLevelType(info.LevelType);

    std::size_t total = 0;
    for (const GobEntry& e : reader.Entries()) {
        for (const std::string& line : reader.ReadLines(e))
            total += line.size();
        if (reader.Position() > reader.FileLength()) __builtin_trap();
        // Offsets and lengths as a caller may keep them, also past the file's end.
        reader.ReadLines(e.Offset + 1, e.Length);
        (void)reader.ReadFirstLine(GobEntry{"", e.Length, e.Offset}); // only the read counts
    }
    return total == static_cast<std::size_t>(-1);
}
