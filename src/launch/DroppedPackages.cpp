/*
 * Gathers package and download files from dropped paths, searching dropped folders recursively,
 * and drops those lying directly in the levels folder. It then copies each one under a free name
 * into the levels folder while the loading window shows which file is being copied.
 * FileDroppedPackages holds the busy guard only for the copies and releases it before
 * RunCataloguePass, which takes the guard for itself. The tree rebuild runs only when the pass was
 * not refused. The loading window is hidden once the pass has run.
 */
#include "launch/DroppedPackages.h"

#include "catalogue/DownloadImport.h"
#include "catalogue/Episode.h"
#include "catalogue/FolderWalk.h"
#include "core/BusyGuard.h"
#include "launch/CopyReporters.h"
#include "launch/InstallEpisode.h"
#include "platform/Platform.h"

namespace gobshelf {

namespace {

// Folders nested more than 32 levels below a dropped folder are not searched; a dropped folder
// itself is depth 0.
constexpr int kMaxFolderDepth = 32;

// A package, or a download the pass opens to file the packages inside.
bool IsContainerName(std::string_view name) {
    return GameOfContainer(name).has_value() || IsDownloadName(name);
}

void CollectFromFolder(const std::string& folder, int depth, std::vector<std::string>& out) {
    if (depth > kMaxFolderDepth) return;
    for (const platform::FolderEntry& e : SortedFolderEntries(folder)) {
        const std::string path = platform::JoinPath(folder, e.Name);
        // The kind is asked of the path rather than taken from e.IsFolder. A file is kept only
        // when the entry is not a folder, its name marks a container and it exists as a file.
        const platform::EntryKind kind = platform::KindOfEntry(path);
        if (kind == platform::EntryKind::Folder)
            CollectFromFolder(path, depth + 1, out);
        else if (!e.IsFolder && IsContainerName(e.Name) && platform::FileExists(path))
            out.push_back(path);
    }
}

std::string NameOf(const std::string& path) {
    // Where the separator is '/', only '/' splits; otherwise both '/' and '\\' do. For example
    // "a/b.gob" gives "b.gob", and a path with no separator comes back whole.
    const std::size_t last = path.find_last_of(platform::Separator() == '/' ? "/" : "/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

} // namespace

std::vector<std::string> DroppedPackageFiles(const std::vector<std::string>& paths,
                                             const std::string& levelsFolder) {
    std::vector<std::string> found;
    for (const std::string& path : paths) {
        if (platform::FolderExists(path))
            CollectFromFolder(path, 0, found);
        else if (IsContainerName(NameOf(path)) && platform::FileExists(path))
            found.push_back(path);
    }
    // The levels folder is made absolute and stripped of trailing separators so a trailing
    // separator cannot keep a file's folder from matching. A lone root keeps its single character.
    std::string levels = platform::AbsolutePath(levelsFolder);
    while (levels.size() > 1 && levels.back() == platform::Separator())
        levels.pop_back();
    // Only files directly in the levels folder are removed; files in its sub-folders stay in the
    // list.
    std::erase_if(found, [&](const std::string& file) {
        return platform::FolderOf(platform::AbsolutePath(file)) == levels;
    });
    return found;
}

DropResult FileDroppedPackages(AppState& state, Host& host, const std::vector<std::string>& paths,
                               const std::function<void()>& rebuildTrees) {
    DropResult result;
    {
        const BusyGuard busy(state);
        if (!busy) {
            result.Refused = true;
            return result;
        }
        const std::vector<std::string> files = DroppedPackageFiles(paths, state.LevelsFolder);
        // An empty list returns before any message or loading window, with Refused false, Copied 0
        // and no problems.
        if (files.empty()) return result;
        if (!platform::FolderExists(state.LevelsFolder)) {
            host.ShowMessage("The dropped packages were not taken: choose a levels folder "
                             "that exists first.",
                             "Gobshelf");
            result.Problems.push_back("no levels folder");
            return result;
        }
        host.ShowLoading(0);
        state.ProgressBase = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string name = NameOf(files[i]);
            // An empty target means no free name was found; the copy is then not tried and the
            // file counts as a problem.
            const std::string target = FreeNameIn(state.LevelsFolder, name);
            std::string error;
            // The bar is painted at 0.25 * i / n before each file, so the third of four files
            // paints at 0.125. The copy callback only pumps events, so the bar moves per file, not
            // per byte.
            host.PaintProgress(0.25 * static_cast<double>(i) / static_cast<double>(files.size()), 0,
                               127, 255, "Copying " + name);
            const bool copied =
                !target.empty() &&
                CopyWithProgress(
                    files[i], target,
                    [&host](std::uint64_t, std::uint64_t) { host.ProcessPendingEvents(); }, &error);
            if (copied)
                ++result.Copied;
            else
                result.Problems.push_back(files[i] + " (" +
                                          (error.empty() ? "no free name for it" : error) + ")");
        }
        if (!result.Problems.empty()) {
            std::string text = "These dropped packages could not be copied into the levels "
                               "folder; they were left where they are:\n\n";
            for (const std::string& problem : result.Problems)
                text += problem + "\n";
            host.ShowMessage(text, "Gobshelf");
        }
        state.ProgressBase = 0;
    } // the pass takes the guard for itself; nothing lets events run in between
    // The pass runs whether or not any copy succeeded, so packages already in the levels folder
    // are filed too.
    result.Pass = RunCataloguePass(state, host);
    if (!result.Pass.Refused && rebuildTrees) rebuildTrees();
    host.HideLoading();
    return result;
}

} // namespace gobshelf
