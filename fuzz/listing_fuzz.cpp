// The catalogue file reader and the archiver's listing reader over arbitrary bytes.
#include "catalogue/ArchiveListing.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/LevelsFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace gobshelf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PackageCatalogue lists;
    NullHost host;
    ReadCatalogueFile(bytes, lists, host);
    for (GameKind game : kAllGames) {
        for (const PackageEntry& e : lists[GameIndex(game)]) {
            // Every name kept stays below its game folder.
            if (!IsSafeArchiveName(e.ArchiveName)) __builtin_trap();
            if (e.LevelType < 0) __builtin_trap();
            // Names are read clean, and what is written reads back the same.
            if (CleanEpisodeName(e.EpisodeName) != e.EpisodeName) __builtin_trap();
            const std::string line = FormatCatalogueLine(game, e);
            const auto again =
                ParseCatalogueLine(std::string_view(line).substr(0, line.size() - 2));
            if (!again || again->Game != game || again->Entry != e) __builtin_trap();
        }
    }
    for (const ArchivedFile& f : ParseArchiveListing(bytes))
        if (f.Name.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
