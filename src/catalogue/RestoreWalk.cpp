/*
 * Finds the files in one game's part of the levels tree that no catalogue entry names, and hands
 * each one to UnpackForRefiling while painting progress. ListedFileNames builds the name set the
 * walk checks against. CountArchives must fill ArchiveCount before the walk, because the progress
 * fraction and the blue share both divide by it. The PassCounters and the RestoreLog are shared
 * across the rounds of a pass: ExaminedCount keeps rising, and a path already in Attempts is
 * reported with its stored reason instead of being unpacked again. The archiver is written before
 * each unpack and removed after it.
 */
#include "catalogue/RestoreWalk.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueProgress.h"
#include "catalogue/RestoreUnpack.h"
#include "catalogue/Temporaries.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf {

namespace {

// Per folder of the tree, whether it lies below the game folder (the game folder included).
std::vector<bool> FoldersBelow(const FolderTree& tree, std::string_view gameFolderName) {
    std::vector<bool> below(tree.Folders.size(), false);
    for (std::size_t i = 1; i < tree.Folders.size(); ++i) {
        const std::string_view relative = tree.Folders[i].Relative;
        // Only the first component of the relative path decides: "JK\Mods" gives "JK". A path with
        // no backslash is its own top, because find's npos makes substr take the whole view. Index
        // 0 is never set, since the loop starts at 1.
        const std::string_view top = relative.substr(0, relative.find('\\'));
        below[i] = SameFileName(top, gameFolderName);
    }
    return below;
}

// Whether name contains ".rar" in any letter case; runs for every file of the tree.
bool MentionsRar(std::string_view name) {
    // Each dot with at least three characters after it is tested, so "level.RAR.bak" matches at
    // its first dot. A dot nearer the end stops the loop, because any later dot is nearer still.
    // Or-ing 0x20 folds ASCII capitals onto lower case.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos && name.size() - dot >= 4;
         dot = name.find('.', dot + 1)) {
        if ((name[dot + 1] | 0x20) == 'r' && (name[dot + 2] | 0x20) == 'a' &&
            (name[dot + 3] | 0x20) == 'r')
            return true;
    }
    return false;
}

} // namespace

NameSet ListedFileNames(const PackageCatalogue& catalogue) {
    // The names are counted first so NameSet is constructed with the number about to be inserted,
    // which is two for each "Mods\" entry.
    std::size_t count = 0;
    for (const auto& list : catalogue)
        for (const PackageEntry& e : list)
            count += text::IStartsWith(e.ArchiveName, "Mods\\") ? 2 : 1;
    NameSet names(count);
    for (const auto& list : catalogue)
        for (const PackageEntry& e : list) {
            const std::string_view name = e.ArchiveName;
            names.insert(name);
            // Tree entries are looked up by their Name, so "Mods\foo.gob" is also listed as
            // "foo.gob".
            if (text::IStartsWith(name, "Mods\\")) names.insert(name.substr(5));
        }
    return names;
}

// Every file of the whole tree is counted, not only those below one game folder, and no folder is
// counted. The count only grows, so call this once per tree.
void CountArchives(PassCounters& counters, const FolderTree& tree) {
    for (const TreeEntry& e : tree.Entries)
        if (!e.IsFolder && MentionsRar(e.Name)) ++counters.ArchiveCount;
}

void RestoreUnlistedArchives(AppState& state, Host& host, PassCounters& counters,
                             const FolderTree& tree, const NameSet& listed,
                             std::string_view gameFolderName, bool mayUnpack, RestoreLog& log,
                             LeftFileList& left) {
    static const std::string caption = "Checking Existing Levels";
    const std::vector<bool> below = FoldersBelow(tree, gameFolderName);
    const std::size_t entryCount = state.Catalogue[GameIndex(GameKind::JK)].size() +
                                   state.Catalogue[GameIndex(GameKind::MotS)].size();
    const double archives = counters.ArchiveCount;
    // With no ".rar" file counted the shares are left at 0.
    const int blue =
        archives > 0 ? RoundToInt(static_cast<double>(entryCount) / archives) % 255 : 0;

    for (const TreeEntry& e : tree.Entries) {
        if (!below[e.Folder]) continue;
        // The fraction climbs from 0.9 toward 0.95 as ExaminedCount nears ArchiveCount: 50 of 100
        // gives 0.9 + 0.5 / 20 = 0.925.
        const double examined = archives > 0 ? counters.ExaminedCount / archives : 0.0;
        const double fraction = 0.9 + examined / 20.0;
        const int red = static_cast<int>(e.Name.size() % 255);
        // The walk knows a file's length only where the listing gave it for free (0 elsewhere):
        // the colour is not worth a look at every file.
        const int green = static_cast<int>(e.Size % 255);
        host.PaintProgress(fraction, red, green, blue, caption);
        // Folders get a progress paint but nothing else.
        if (e.IsFolder) continue;

        ++counters.ExaminedCount;
        // ExaminedCount is raised before this test, so listed files and archiver temporaries also
        // advance the progress.
        if (listed.contains(e.Name) || IsArchiverTemporaryName(e.Name)) continue;

        const std::string path = tree.PathOf(e);
        // This check comes before the special-file and mayUnpack cases. A path unpacked in an
        // earlier round of this pass is therefore reported with the reason recorded then, and is
        // not unpacked again.
        if (const auto earlier = log.Attempts.find(path); earlier != log.Attempts.end()) {
            left.push_back({path, earlier->second});
            continue;
        }
        if (e.IsSpecial) {
            left.push_back({path, "no catalogue entry names it, and it is not a regular file (a "
                                  "pipe, a device or a link that leads nowhere); it was not "
                                  "opened"});
            continue;
        }
        if (!mayUnpack) {
            left.push_back({path,
                            "no catalogue entry names it; it was not unpacked, since the catalogue "
                            "was rebuilt too often in one pass (refresh again)"});
            continue;
        }
        // The flag is set before the unpack is tried, so an archive that fails to unpack still
        // marks the catalogue incomplete for this pass.
        counters.CatalogueComplete = false;
        (void)WriteArchiver(state); // a failure shows as an archive that could not be unpacked
        // The caption shows the running examined count against the ".rar" count. It is painted,
        // and pending events handled, before the unpack call holds the loop.
        host.PaintProgress(fraction, red, green, blue,
                           "Updating " + std::to_string(counters.ExaminedCount) + "/" +
                               std::to_string(counters.ArchiveCount));
        host.ProcessPendingEvents();
        UnpackOutcome outcome = UnpackForRefiling(state, host, path, listed);
        RemoveArchiver(state);
        for (LeftFile& kept : outcome.SetAside)
            log.SetAside.push_back(std::move(kept));
        // The reason is chosen now but is given only if the walk meets the path unnamed again,
        // through the Attempts check above.
        log.Attempts.emplace(path, outcome.Unpacked
                                       ? "no catalogue entry names it, even after its contents "
                                         "were unpacked and filed again (an archive not named by "
                                         "Gobshelf?)"
                                       : "no catalogue entry names it, and it could not be "
                                         "unpacked (not an archive, or damaged)");
    }
}

} // namespace gobshelf
