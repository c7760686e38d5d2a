/*
 * Moves packages between the levels folder and a game's Episode folder. ExtractLevel and
 * RemoveLevel each hold the busy guard, turn the item key into a catalogue row with ItemOf, and
 * hand that row to InstallPackage or PutBackPackage. Those two return a MoveOutcome and tell the
 * player about any failure themselves. FinishWithPass then runs the catalogue pass once the guard
 * is gone, and rebuilds the trees unless the pass was refused. InstallPackage unpacks the archive
 * into a temporary folder inside the Episode folder, compares the bytes, asks before replacing and
 * renames the files into place. PutBackPackage copies into a temporary folder in the levels folder
 * under a name from FreeNameIn, renames the copy into place and only then deletes the source.
 */
#include "launch/InstallEpisode.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/Episode.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolder.h"
#include "catalogue/Temporaries.h"
#include "core/BusyGuard.h"
#include "core/CatalogueRows.h"
#include "launch/CopyReporters.h"
#include "launch/GameLaunch.h"
#include "launch/PackageTree.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <fstream>
#include <optional>

namespace gobshelf {

namespace {

constexpr char kTitle[] = "Gobshelf";

// True when both files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    // When a's size cannot be had, or the two sizes differ, the files count as different without a
    // byte being read.
    const auto sizeA = platform::FileSize(a);
    if (!sizeA || sizeA != platform::FileSize(b)) return false;
    std::ifstream inA(platform::FsPath(a), std::ios::binary),
        inB(platform::FsPath(b), std::ios::binary);
    if (!inA || !inB) return false;
    // Each file is read in 64 KiB chunks.
    std::vector<char> bufA(1 << 16), bufB(1 << 16);
    for (;;) {
        inA.read(bufA.data(), static_cast<std::streamsize>(bufA.size()));
        inB.read(bufB.data(), static_cast<std::streamsize>(bufB.size()));
        // Because the sizes match, each pass should read the same count from both. A count that
        // differs means a file changed after the size check, so the files count as different.
        const std::streamsize n = inA.gcount();
        if (n != inB.gcount()) return false;
        // A zero count means both files are used up. The eof test makes a read error count as a
        // difference and not as a match.
        if (n == 0) return inA.eof() && inB.eof();
        if (!std::equal(bufA.begin(), bufA.begin() + n, bufB.begin())) return false;
    }
}

// The entry of folder called name, in any letter case; nothing when there is none.
std::optional<std::string> EntryNoCase(const std::string& folder, std::string_view name) {
    return platform::FindChildNoCase(folder, name);
}

// One file unpacked beside the Episode folder's own, and where it goes.
struct StagedFile {
    // Name is the entry as the archiver wrote it, Staged is its path in the staging folder, and
    // Target is the existing entry's path in that entry's own letter case, or else a new path in
    // the Episode folder.
    std::string Name;
    std::string Staged;
    std::string Target;
    bool Exists = false;    // Target is there already
    bool Identical = false; // ... with the same bytes
};

// Unpacks the row's archive into a fresh folder inside the Episode folder, compares what came
// out with what lies there, asks before replacing, then moves the files into place.
MoveOutcome InstallPackage(AppState& state, Host& host, GameKind game, const PackageEntry& entry,
                           const ReplaceQuestion& replace) {
    const std::string exe = GameExePath(state, game);
    if (!platform::FileExists(exe)) {
        host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: the program of " +
                             std::string(GameTitle(game)) + " was not found at \"" + exe + "\".",
                         kTitle);
        return MoveOutcome::Failed;
    }
    // When no Episode folder is found, one is made under the game's data folder, spelled exactly
    // "Episode".
    std::optional<std::string> episodeFolder = EpisodeFolderOf(state, game);
    if (!episodeFolder) {
        const std::string folder =
            platform::JoinPath(GameDataFolder(platform::AbsolutePath(exe), game), "Episode");
        if (!platform::MakeFolder(folder)) {
            host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: the folder " +
                                 folder + " could not be made.",
                             kTitle);
            return MoveOutcome::Failed;
        }
        episodeFolder = folder;
    }
    // The trimmed name must pass IsSafeArchiveName before any path is built from it.
    const std::string name(text::TrimBlanks(entry.ArchiveName));
    if (!IsSafeArchiveName(name)) {
        host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: its archive name (" +
                             name + ") does not lie in the levels folder.",
                         kTitle);
        return MoveOutcome::Failed;
    }
    const std::string archive = ArchivePath(state.LevelsFolder, game, name);

    std::string error;
    // The staging folder lies inside the Episode folder itself, so each later rename moves a file
    // within that one folder tree.
    const auto staging = platform::MakeTempFolder(*episodeFolder, kInstallStagingPrefix, &error);
    if (!staging) {
        host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: " + error + ".", kTitle);
        return MoveOutcome::Failed;
    }
    // The destructor removes the staging folder on every return below, Declined and Failed
    // included. Files already renamed out of it are no longer inside it. It refers to *staging,
    // which is declared earlier and so outlives it.
    struct RemoveStaging {
        const std::string& Folder;
        // A folder left behind holds only copies of what the archive holds.
        ~RemoveStaging() { (void)platform::RemoveTree(Folder); }
    } removeStaging{*staging};

    // The exit code is checked only after the listing, so a failed run and an archive with no
    // package share one message.
    const int code =
        RunArchiver(state, host, UnpackArguments(archive), *staging + platform::Separator());
    std::vector<StagedFile> files;
    // Only the top-level entries of the staging folder are looked at.
    for (const platform::FolderEntry& e : platform::ListFolder(*staging)) {
        if (e.IsFolder) continue; // the archiver drops folder names; nothing to place
        // Only the package goes into the game: the readme and pictures that came with it stay
        // in the archive.
        if (!GameOfContainer(e.Name)) continue;
        StagedFile file;
        file.Name = e.Name;
        file.Staged = platform::JoinPath(*staging, e.Name);
        // The match ignores letter case, so an existing "LEVEL.GOB" is replaced under its own
        // spelling and no second "level.gob" is added beside it.
        if (const auto existing = EntryNoCase(*episodeFolder, e.Name)) {
            file.Target = *existing;
            file.Exists = true;
            file.Identical = SameBytes(file.Staged, *existing);
        } else {
            file.Target = platform::JoinPath(*episodeFolder, e.Name);
        }
        files.push_back(std::move(file));
    }
    // Each case has its own message: code -1 means the archiver could not be run, code 2 gives
    // "ended with code 2", and code 0 with no package files gives "holds no GOB or GOO package".
    if (code != 0 || files.empty()) {
        host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: its archive " + archive +
                             " could not be unpacked" +
                             (code < 0 ? " (the archiver could not be run)."
                              : code > 0
                                  ? " (the archiver ended with code " + std::to_string(code) + ")."
                                  : " (it holds no GOB or GOO package)."),
                         kTitle);
        return MoveOutcome::Failed;
    }

    std::vector<std::string> differing;
    for (const StagedFile& file : files) {
        if (!file.Exists || file.Identical) continue;
        // A folder with the package's name blocks the install before any question is asked.
        if (platform::FolderExists(file.Target)) {
            host.ShowMessage("\"" + entry.EpisodeName + "\" was not installed: the folder " +
                                 file.Target + " stands where its file " + file.Name + " would go.",
                             kTitle);
            return MoveOutcome::Failed;
        }
        // The listed path uses the package's spelling, not that of the existing entry.
        differing.push_back(platform::JoinPath(*episodeFolder, file.Name));
    }
    // The question is put only when something differs. An empty replace callback counts as a no.
    // Declined leaves the Episode folder untouched.
    if (!differing.empty() && !(replace && replace(differing))) return MoveOutcome::Declined;

    // Files with identical bytes stay as they are, and new or differing files are renamed over
    // their targets. If one rename fails, the files renamed before it stay in place, which is why
    // the message says "in part".
    for (const StagedFile& file : files) {
        if (file.Identical) continue;
        if (!platform::RenameReplacing(file.Staged, file.Target)) {
            host.ShowMessage("\"" + entry.EpisodeName + "\" was installed only in part: " +
                                 file.Target + " could not be written.",
                             kTitle);
            return MoveOutcome::Failed;
        }
    }
    return MoveOutcome::Done;
}

// Copies the installed file back into the levels folder and deletes it once the copy is whole.
MoveOutcome PutBackPackage(AppState& state, Host& host, GameKind game,
                           const InstalledEpisode& installed) {
    const std::string name(text::TrimBlanks(installed.FileName));
    if (!IsPlainFileName(name)) {
        host.ShowMessage("\"" + name + "\" is not a plain file name, so it was not moved.", kTitle);
        return MoveOutcome::Failed;
    }
    const auto episodeFolder = EpisodeFolderOf(state, game);
    // The joined path is used only when the folder was found. Otherwise the check below fails
    // first.
    const std::string source = episodeFolder ? platform::JoinPath(*episodeFolder, name) : name;
    if (!episodeFolder || !platform::FileExists(source)) {
        host.ShowMessage("\"" + installed.EpisodeName + "\" was not uninstalled: " + name +
                             " is no longer in the Episode folder of " +
                             std::string(GameTitle(game)) + ".",
                         kTitle);
        return MoveOutcome::Failed;
    }
    if (!platform::FolderExists(state.LevelsFolder)) {
        host.ShowMessage("\"" + installed.EpisodeName +
                             "\" was not uninstalled: the levels folder \"" + state.LevelsFolder +
                             "\" does not exist.",
                         kTitle);
        return MoveOutcome::Failed;
    }
    // Copied into a staging folder of the program's own and renamed into place once whole: a
    // run killed during the copy leaves a folder the next pass knows and removes, never a
    // file that looks like a dropped package.
    const std::string target = FreeNameIn(state.LevelsFolder, name);
    const auto total = platform::FileSize(source);
    std::string error;
    const auto staging = target.empty() ? std::nullopt
                                        : platform::MakeTempFolder(state.LevelsFolder,
                                                                   kUninstallStagingPrefix, &error);
    const std::string staged = staging ? platform::JoinPath(*staging, name) : std::string();
    const double base = state.ProgressBase;
    // The chain needs all of these: a staging folder, a full copy with progress, a source size
    // that is known and not zero, a staged file of that same size, and a rename into place. The
    // comma expression records why the rename failed and yields false.
    const bool copied = staging &&
                        CopyWithProgress(
                            source, staged,
                            [&host, base](std::uint64_t done, std::uint64_t all) {
                                PutBackReporter(host, base, done, all);
                            },
                            &error) &&
                        total && platform::FileSize(staged) == total &&
                        (platform::RenameReplacing(staged, target) ||
                         (error = "it could not be renamed into place", false));
    // The staging folder goes whether or not the copy succeeded. After a successful rename it
    // holds nothing of the file.
    if (staging) (void)platform::RemoveTree(*staging); // tried again by the next pass
    if (!copied) {
        if (error.empty()) error = "no free name for it in the levels folder";
        host.ShowMessage("\"" + installed.EpisodeName + "\" was not uninstalled: " + name +
                             " could not be copied to the levels folder (" + error +
                             "). It is still installed.",
                         kTitle);
        return MoveOutcome::Failed;
    }
    // The source is deleted only after the copy sits under its final name. If deletion fails, both
    // copies remain.
    if (!platform::RemoveFile(source)) {
        host.ShowMessage("\"" + installed.EpisodeName + "\" was copied to the levels folder, but " +
                             source + " could not be deleted, so it is still installed too.",
                         kTitle);
        return MoveOutcome::Failed;
    }
    return MoveOutcome::Done;
}

// The game and row of an item key, or nothing for a root, a category or another key.
std::optional<DecodedKey> ItemOf(std::string_view key) {
    // A negative row is treated like a non-item key.
    if (IsRootOrCategoryKey(key)) return std::nullopt;
    const auto decoded = DecodeItemKey(key);
    if (!decoded || decoded->Row < 0) return std::nullopt;
    return decoded;
}

// Runs after the busy guard is released. The pass report goes into the result even when the pass
// was refused, and the loading window is hidden in every case.
void FinishWithPass(AppState& state, Host& host, MoveResult& result,
                    const std::function<void()>& rebuildTrees) {
    result.Pass = RunCataloguePass(state, host);
    if (!result.Pass.Refused && rebuildTrees) rebuildTrees();
    host.HideLoading();
}

} // namespace

// For one name, the text is "Installing "X" would replace this file, which differs from the
// package's:", a blank line, the name, a blank line, then "Replace it?". Two or more names switch
// to "these files" and "them".
std::string ReplaceQuestionText(std::string_view episodeName,
                                const std::vector<std::string>& names) {
    std::string text = "Installing \"" + std::string(episodeName) + "\" would replace ";
    text += names.size() == 1 ? "this file, which differs from the package's:\n\n"
                              : "these files, which differ from the package's:\n\n";
    for (const std::string& name : names)
        text += name + "\n";
    text += "\nReplace ";
    text += names.size() == 1 ? "it?" : "them?";
    return text;
}

std::optional<std::string> EpisodeFolderOf(const ShellState& shell, GameKind game) {
    const std::string& exe = GameExePath(shell, game);
    if (!platform::FileExists(exe)) return std::nullopt;
    auto folder =
        platform::FindChildNoCase(GameDataFolder(platform::AbsolutePath(exe), game), "Episode");
    // A file called "Episode" in place of the folder gives nothing.
    if (!folder || !platform::FolderExists(*folder)) return std::nullopt;
    return folder;
}

MoveResult ExtractLevel(AppState& state, Host& host, std::string_view key,
                        const ReplaceQuestion& replace, const std::function<void()>& rebuildTrees) {
    MoveResult result;
    {
        const BusyGuard busy(state);
        // A refused guard returns at once: no loading window is shown and no pass is run.
        if (!busy) return {MoveOutcome::Refused, {}};
        host.ShowLoading(0);
        (void)WriteArchiver(state); // a failure shows as the archiver's own
        host.ProcessPendingEvents();
        if (const auto item = ItemOf(key)) {
            if (const PackageEntry* entry = CatalogueRow(state, item->Game, item->Row)) {
                const LevelKind kind = KindOfLevelType(entry->LevelType);
                // Other level kinds leave the outcome NothingToDo, but the pass still runs.
                if (kind == LevelKind::SinglePlayer || kind == LevelKind::MultiPlayer)
                    result.Outcome = InstallPackage(state, host, item->Game, *entry, replace);
            }
        }
        host.ProcessPendingEvents();
        RemoveArchiver(state);
        state.ProgressBase = 0;
    } // the pass takes the guard for itself; nothing lets events run in between
    FinishWithPass(state, host, result, rebuildTrees);
    return result;
}

MoveResult RemoveLevel(AppState& state, Host& host, std::string_view key,
                       const std::function<void()>& rebuildTrees) {
    MoveResult result;
    {
        const BusyGuard busy(state);
        if (!busy) return {MoveOutcome::Refused, {}};
        host.ShowLoading(0);
        // ProgressBase is 0 while the copy reports its progress, and 0.25 when the pass starts.
        state.ProgressBase = 0;
        if (const auto item = ItemOf(key))
            if (const InstalledEpisode* installed = InstalledRow(state, item->Game, item->Row))
                result.Outcome = PutBackPackage(state, host, item->Game, *installed);
        state.ProgressBase = 0.25;
    }
    FinishWithPass(state, host, result, rebuildTrees);
    return result;
}

std::string FreeNameIn(const std::string& folder, std::string_view name) {
    // A dot at index 0 makes the whole name the stem: "level.gob" gives "level (2).gob", while
    // ".gob" gives ".gob (2)".
    const std::size_t dot = name.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string_view extension = stem.size() == name.size() ? "" : name.substr(stem.size());
    // n = 1 tries the name itself, and n = 2 to 1000 try the numbered forms.
    for (int n = 1; n <= 1000; ++n) {
        std::string candidate(name);
        if (n > 1)
            candidate = std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
        const std::string path = platform::JoinPath(folder, candidate);
        // A candidate is free only when nothing has that exact path and no entry matches it in
        // another letter case.
        if (platform::KindOfEntry(path) == platform::EntryKind::Missing &&
            !EntryNoCase(folder, candidate))
            return path;
    }
    return {};
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Separators, a drive colon, control characters and DEL are refused. Bytes from 0x80 up
        // pass, so UTF-8 names are kept.
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

} // namespace gobshelf
