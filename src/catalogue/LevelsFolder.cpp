/*
 * Maps the levels folder's layout onto native paths, checks archive names before they are joined
 * to a game folder, and sets up the folders and readme that a pass expects. ArchivePath builds on
 * GameArchiveFolder and should get only names that IsSafeArchiveName accepted. PrepareLevelsFolder
 * records each failure as a sentence and carries on.
 */
#include "catalogue/LevelsFolder.h"

#include "platform/Platform.h"

#include <array>

namespace gobshelf {

namespace {
// The catalogue file separates its fields with this byte, so a name holding it cannot be stored.
constexpr char kFieldSeparatorByte = static_cast<char>(0xFF);
} // namespace

std::string GameArchiveFolder(const std::string& levelsFolder, GameKind game) {
    return platform::JoinPath(levelsFolder, GameFolderName(game));
}

std::string ArchivePath(const std::string& levelsFolder, GameKind game,
                        std::string_view archiveName) {
    return platform::JoinPath(GameArchiveFolder(levelsFolder, game),
                              platform::NativeRelative(archiveName));
}

std::string ListingPath(const std::string& levelsFolder) {
    return platform::JoinPath(levelsFolder, kListingName);
}

std::string ShownInLevelsFolder(const std::string& levelsFolder, const std::string& path) {
    const std::string prefix = platform::JoinPath(levelsFolder, "");
    // A path that does not begin with the prefix, such as one outside the levels folder, is
    // returned whole.
    return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

bool IsSafeArchiveName(std::string_view archiveName) {
    // One pass over the bytes with one table look-up each: this runs for every line of the
    // catalogue file.
    enum : unsigned char { Plain, DotOrBlank, Separator, Forbidden };
    // The table is built once at compile time. Bytes left at zero are Plain, so every byte from
    // 0x80 upward except the separator byte counts as an ordinary character.
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = Forbidden;
        table[static_cast<unsigned char>(':')] = Forbidden;
        table[static_cast<unsigned char>(kFieldSeparatorByte)] = Forbidden;
        table[static_cast<unsigned char>('\\')] = Separator;
        table[static_cast<unsigned char>('/')] = Separator;
        table[static_cast<unsigned char>('.')] = DotOrBlank;
        table[static_cast<unsigned char>(' ')] = DotOrBlank;
        return table;
    }();
    bool partIsDotsAndBlanks = true; // an empty part counts too: a root, "\\" or a trailing "\"
    for (char c : archiveName) {
        switch (kClass[static_cast<unsigned char>(c)]) {
        case Plain:
            partIsDotsAndBlanks = false;
            break;
        case DotOrBlank:
            break;
        case Separator:
            // The part just closed was empty or held only dots and blanks, so "/a", "a//b" and
            // "a/../b" all stop here.
            if (partIsDotsAndBlanks) return false;
            partIsDotsAndBlanks = true;
            break;
        default:
            return false;
        }
    }
    // The last part must also hold a plain byte, so "" and "a/" fail while "a/b.goo" passes.
    return !partIsDotsAndBlanks;
}

void PrepareLevelsFolder(const std::string& levelsFolder, std::vector<std::string>& problems) {
    for (GameKind game : kAllGames) {
        const std::string gameFolder = GameArchiveFolder(levelsFolder, game);
        // The game folder comes before its Mods folder, which is made inside it.
        for (const std::string& folder :
             {gameFolder, platform::JoinPath(gameFolder, kModsFolderName)}) {
            // A failure is noted and the remaining folders are still tried.
            if (!platform::FolderExists(folder) && !platform::MakeFolder(folder))
                problems.push_back("Could not create the folder " + folder + ".");
        }
    }
    const std::string readme = platform::JoinPath(levelsFolder, kReadmeName);
    // A folder or a missing entry falls through to the write below, and a failed write is then
    // reported.
    switch (platform::KindOfEntry(readme)) {
    case platform::EntryKind::RegularFile:
        if (platform::ReadWholeFile(readme) == kReadmeText) return; // already as it should be
        break;
    case platform::EntryKind::Special:
        // Reading a pipe would wait for a writer for ever.
        problems.push_back("readme.txt is not a regular file (a pipe, a device or a link that "
                           "leads nowhere); it was left as it is.");
        return;
    default:
        break;
    }
    std::string error;
    if (!platform::WriteFileAtomic(readme, kReadmeText, &error))
        problems.push_back("Could not write readme.txt (" + error + ").");
}

} // namespace gobshelf
