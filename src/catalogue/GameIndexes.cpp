/*
 * Scans each game's Resource and Episode folders, found through its executable path, for
 * containers with that game's extension: BuildResourceIndex collects every entry name of each
 * readable Resource container and then counts them, and ScanInstalledEpisodes reads the title line
 * of each Episode container's episode.jk into that game's installed list.
 */
#include "catalogue/GameIndexes.h"

#include "catalogue/Episode.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/GobReader.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <functional>
#include <optional>

namespace gobshelf {

namespace {

const std::string& ExePath(const ShellState& shell, GameKind game) {
    // Any game other than JK takes the MotS executable path.
    return game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
}

// The game's sub-folder (Resource, Episode) whatever its letter case; nothing when the
// executable or the folder is missing.
std::optional<std::string> GameSubFolder(const ShellState& shell, GameKind game,
                                         std::string_view name) {
    const std::string& exe = ExePath(shell, game);
    if (!platform::FileExists(exe)) return std::nullopt;
    auto folder = platform::FindChildNoCase(GameDataFolder(exe, game), name);
    // FindChildNoCase may find the name but not a folder; either case gives nothing.
    if (!folder || !platform::FolderExists(*folder)) return std::nullopt;
    return folder;
}

// Calls visit with the full path and name of every file matching "*" + extension in folder;
// a matching folder lets pending events run.
void ForEachContainer(const std::string& folder, std::string_view extension, Host& host,
                      const std::function<void(const std::string&, const std::string&)>& visit) {
    std::string pattern = "*";
    pattern += extension;
    for (const platform::FolderEntry& e : SortedFolderEntries(folder)) {
        if (!text::MatchesPattern(e.Name, pattern)) continue;
        // A folder whose name matches the pattern is not visited; it only lets window events run.
        if (e.IsFolder) {
            host.ProcessPendingEvents();
            continue;
        }
        visit(platform::JoinPath(folder, e.Name), e.Name);
    }
}

} // namespace

void BuildResourceIndex(const ShellState& shell, CatalogueState& catalogue, Host& host) {
    auto& index = catalogue.ResourceIndex;
    auto& counts = catalogue.ResourceNameCounts;
    // Both are cleared first, so a game no longer found leaves none of its names behind.
    index.clear();
    counts.clear();
    for (GameKind game : kAllGames) {
        const auto resource = GameSubFolder(shell, game, "Resource");
        if (!resource) continue;
        ForEachContainer(*resource, ContainerExtension(game), host,
                         [&](const std::string& path, const std::string&) {
                             GobReader reader;
                             if (!reader.Open(path)) return; // a damaged container adds nothing
                             std::vector<GobEntry> entries = reader.TakeEntries();
                             // The index grows once per container rather than once per name.
                             index.reserve(index.size() + entries.size());
                             for (GobEntry& entry : entries)
                                 index.push_back(std::move(entry.Name));
                         });
    }
    // Counted once every name is in: the table is sized once instead of growing per container.
    counts.reserve(index.size());
    // The index keeps a name once per container holding it, so a count above one means several
    // containers share it.
    for (const std::string& name : index)
        ++counts[name];
}

void ScanInstalledEpisodes(const ShellState& shell, CatalogueState& catalogue, Host& host) {
    for (auto& list : catalogue.InstalledEpisodes)
        list.clear();
    for (GameKind game : kAllGames) {
        const auto episode = GameSubFolder(shell, game, "Episode");
        if (!episode) continue;
        auto& list = catalogue.InstalledEpisodes[GameIndex(game)];
        ForEachContainer(*episode, ContainerExtension(game), host,
                         [&](const std::string& path, const std::string& name) {
                             // A container in this game's folder whose name marks it as another
                             // game's is skipped.
                             if (GameOfContainer(name) != game) return;
                             GobReader reader;
                             if (!reader.Open(path)) return;
                             // FindEntry matches a prefix without regard to case, so the first
                             // record beginning with episode.jk is used; a container without one,
                             // or whose line cannot be read, adds no entry.
                             if (const auto entry = reader.FindEntry("episode.jk"))
                                 if (const auto title = reader.ReadFirstLine(*entry))
                                     list.push_back({name, EpisodeNameOfTitle(*title)});
                             reader.Close();
                         });
    }
}

} // namespace gobshelf
