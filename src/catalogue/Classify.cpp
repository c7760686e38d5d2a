/*
 * Decides whether a dropped file is a package, and under which archive name and catalogue entry it
 * would be stored. ClassifyPackage takes the game from the file name and refuses folders and
 * special files before opening anything. It reads episode info through GobReader, then builds a
 * level name from the episode's type and title, or, without an episode, a name under Mods with
 * level type 128. Every refusal carries a reason for the player and no package class.
 */
#include "catalogue/Classify.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/Episode.h"
#include "catalogue/GobReader.h"
#include "catalogue/LevelsFolder.h"
#include "platform/Platform.h"

#include <algorithm>

namespace gobshelf {

namespace {

std::string_view FileNameOf(std::string_view path) {
    // A backslash is part of a file name on POSIX, a separator on Windows.
    const std::string_view separators = platform::Separator() == '/' ? "/" : "/\\";
    // Example: "C:\drop\x.gob" gives "x.gob" on Windows, but stays whole on POSIX.
    const std::size_t cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Whether the archive lies where the name says: in the game folder, or for a mod directly in
// its "Mods" folder, and nowhere else.
bool IsUsableArchiveName(std::string_view archiveName, bool isMod) {
    if (!IsSafeArchiveName(archiveName)) return false;
    // Both separator kinds are counted. Level names must have none, and mod names exactly the one
    // from the "Mods\" prefix, so a container name holding "/" is refused.
    const auto separators = std::count(archiveName.begin(), archiveName.end(), '\\') +
                            std::count(archiveName.begin(), archiveName.end(), '/');
    return separators == (isMod ? 1 : 0);
}

// An empty class with the reason text.
Classification Refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

} // namespace

Classification ClassifyPackage(const std::string& path) {
    const std::string_view fileName = FileNameOf(path);
    const std::optional<GameKind> game = GameOfContainer(fileName);
    // Nothing is opened when the name marks no game.
    if (!game) return Refused(std::string(kNotAPackage));
    switch (platform::KindOfEntry(path)) {
    case platform::EntryKind::Folder:
        return Refused("a folder, not a package file");
    case platform::EntryKind::Special:
        return Refused("not a regular file (a pipe, a device or a link that leads nowhere); it "
                       "was not opened");
    default:
        break;
    }
    GobReader reader;
    // The reader's own error text is passed on to the player.
    if (!reader.Open(path)) return Refused("could not be read as a package: " + reader.ErrorText());
    const EpisodeInfo info = ReadEpisodeInfo(reader);
    reader.Close(); // the archiver must find the file closed

    PackageClass out;
    out.Game = *game;
    if (info.HasEpisode) {
        out.Entry.ArchiveName = LevelArchiveName(*game, info.LevelType, info.RawTitle);
        out.Entry.EpisodeName = CleanEpisodeName(info.EpisodeName);
        out.Entry.LevelType = info.LevelType;
    } else {
        out.Entry.ArchiveName = ModArchiveName(fileName);
        out.Entry.EpisodeName = CleanEpisodeName(fileName);
        // 128 marks a package without an episode.
        out.Entry.LevelType = 128;
    }
    if (!IsUsableArchiveName(out.Entry.ArchiveName, !info.HasEpisode))
        return Refused("its file name cannot be used for an archive name (it holds a \\, a /, a "
                       "colon, a control character or byte 255)");
    // The kind is derived only from the level type just set.
    out.Kind = KindOfLevelType(out.Entry.LevelType);
    return {std::move(out), {}};
}

} // namespace gobshelf
