#include "catalogue/LevelsFolder.h"

#include "platform/Platform.h"

namespace gobshelf {

namespace {
// The catalogue file separates its fields with this byte, so a name holding it cannot be stored.
constexpr char kFieldSeparatorByte = static_cast<char>(0xFF);
} // namespace

std::string GameArchiveFolder(const std::string& levelsFolder, GameKind game) {
    return platform::JoinPath(levelsFolder, GameFolderName(game));
}

std::string ArchivePath(const std::string& levelsFolder, GameKind game, std::string_view archiveName) {
    return platform::JoinPath(GameArchiveFolder(levelsFolder, game),
                              platform::NativeRelative(archiveName));
}

std::string ListingPath(const std::string& levelsFolder) {
    return platform::JoinPath(levelsFolder, kListingName);
}

std::string ShownInLevelsFolder(const std::string& levelsFolder, const std::string& path) {
    const std::string prefix = platform::JoinPath(levelsFolder, "");
    return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

bool IsSafeArchiveName(std::string_view archiveName) {
    if (archiveName.empty()) return false;
    for (char c : archiveName)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == kFieldSeparatorByte) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = archiveName.find_first_of("\\/", start);
        const std::string_view part =
            archiveName.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty part is a root (leading separator), a doubled or a trailing separator.
        if (part.find_first_not_of(". ") == std::string_view::npos) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

void PrepareLevelsFolder(const std::string& levelsFolder, std::vector<std::string>& problems) {
    for (GameKind game : kAllGames) {
        const std::string gameFolder = GameArchiveFolder(levelsFolder, game);
        for (const std::string& folder : {gameFolder, platform::JoinPath(gameFolder, kModsFolderName)}) {
            if (!platform::FolderExists(folder) && !platform::MakeFolder(folder))
                problems.push_back("Could not create the folder " + folder + ".");
        }
    }
    std::string error;
    if (!platform::WriteFileAtomic(platform::JoinPath(levelsFolder, kReadmeName), kReadmeText, &error))
        problems.push_back("Could not write readme.txt (" + error + ").");
}

} // namespace gobshelf
