#include "catalogue/RestoreWalk.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueProgress.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <unordered_set>

namespace gobshelf {

namespace {

// File names the catalogue names: each ArchiveName, and the rest of one that begins "Mods\".
std::unordered_set<std::string> ListedFileNames(const PackageCatalogue& catalogue) {
    std::unordered_set<std::string> names;
    for (const auto& list : catalogue)
        for (const PackageEntry& e : list) {
            names.insert(e.ArchiveName);
            if (text::IStartsWith(e.ArchiveName, "Mods\\")) names.insert(e.ArchiveName.substr(5));
        }
    return names;
}

bool LiesBelow(const TreeEntry& entry, std::string_view gameFolderName) {
    const std::string_view relative = entry.Relative;
    return relative.size() > gameFolderName.size() && relative[gameFolderName.size()] == '\\' &&
           SameFileName(relative.substr(0, gameFolderName.size()), gameFolderName);
}

} // namespace

void CountArchives(AppState& state, const std::vector<TreeEntry>& tree) {
    for (const TreeEntry& e : tree)
        if (!e.IsFolder && text::IFind(e.Name, ".rar") != std::string_view::npos) ++state.ArchiveCount;
}

void RestoreUnlistedArchives(AppState& state, Host& host, const std::vector<TreeEntry>& tree,
                             std::string_view gameFolderName, bool mayUnpack, RestoreAttempts& attempts,
                             LeftFileList& left) {
    const std::unordered_set<std::string> listed = ListedFileNames(state.Catalogue);
    const std::size_t entryCount =
        state.Catalogue[GameIndex(GameKind::JK)].size() + state.Catalogue[GameIndex(GameKind::MotS)].size();
    const double archives = state.ArchiveCount;

    for (const TreeEntry& e : tree) {
        if (!LiesBelow(e, gameFolderName)) continue;
        // With no ".rar" file counted the shares are left at 0.
        const double examined = archives > 0 ? state.ExaminedCount / archives : 0.0;
        const double fraction = 0.9 + examined / 20.0;
        const int red = static_cast<int>(e.Name.size() % 255);
        const int green = static_cast<int>(e.Size % 255);
        const int blue = archives > 0 ? RoundToInt(static_cast<double>(entryCount) / archives) % 255 : 0;
        host.PaintProgress(fraction, red, green, blue, "Checking Existing Levels");
        if (e.IsFolder) continue;

        ++state.ExaminedCount;
        if (listed.contains(e.Name)) continue;

        const std::string path = platform::JoinPath(e.Folder, e.Name);
        if (const auto earlier = attempts.find(path); earlier != attempts.end()) {
            left.push_back({path, earlier->second});
            continue;
        }
        if (!mayUnpack) {
            left.push_back({path, "no catalogue entry names it; it was not unpacked, since the catalogue "
                                  "was rebuilt too often in one pass (refresh again)"});
            continue;
        }
        state.CatalogueComplete = false;
        WriteArchiver(state);
        host.PaintProgress(fraction, red, green, blue,
                           "Updating " + std::to_string(state.ExaminedCount) + "/" +
                               std::to_string(state.ArchiveCount));
        host.ProcessPendingEvents();
        const std::string levelsWithSeparator = platform::JoinPath(state.LevelsFolder, "");
        const int code = RunArchiver(state, host, UnpackArguments(path), levelsWithSeparator);
        RemoveArchiver(state);
        attempts.emplace(path, code == 0 ? "no catalogue entry names it, even after its contents were "
                                           "unpacked and filed again (an archive not named by Gobshelf?)"
                                         : "no catalogue entry names it, and it could not be unpacked "
                                           "(not an archive, or damaged)");
    }
}

} // namespace gobshelf
