/*
 * Recognises, by exact name patterns, the temporary files and folders left by the archiver and by
 * the restore, install, uninstall and download steps; makes restore folders; and deletes
 * leftovers. Every name test goes through HasForm, which needs the prefix followed by exactly a
 * given number of allowed characters, so names that merely begin alike are kept. MakeRestoreFolder
 * produces names that IsRestoreFolderName accepts. RemoveStaleTemporaries sweeps the levels
 * folder, the games' Episode folders and the archiver's folder. RemoveIfArchiverTemporary does the
 * same for the four archive folders during the tree walk. Removals are best effort and are tried
 * again by a later pass.
 */
#include "catalogue/Temporaries.h"

#include "catalogue/ArchiverTool.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/LevelsFolder.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace gobshelf {

namespace {

constexpr std::string_view kArchiverTemporaryPrefix = ".rar-";
constexpr std::string_view kRestoreFolderPrefix = ".gobshelf-restore-";

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsHexDigit(char c) {
    // Only lower-case letters are accepted, matching the kHex digits MakeRestoreFolder writes, so
    // a name with "A" to "F" is no restore folder.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// prefix followed by exactly count characters that pass test.
template <typename Test>
bool HasForm(std::string_view name, std::string_view prefix, std::size_t count, Test test) {
    // The length test comes first: ".rar-" plus six characters must be exactly 11 long, so
    // ".rar-abc1234" fails before any character is looked at.
    if (name.size() != prefix.size() + count || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!test(c)) return false;
    return true;
}

// Names and kinds are all that is wanted here: no file is looked at for its length.
std::vector<platform::FolderEntry> EntriesOf(const std::string& folder) {
    return platform::ListFolder(folder, platform::ListingDetail::KindsOnly);
}

void RemoveEntry(const std::string& folder, const platform::FolderEntry& e) {
    const std::string path = platform::JoinPath(folder, e.Name);
    if (e.IsFolder)
        (void)platform::RemoveTree(path); // best effort: tried again by the next pass
    else
        (void)platform::RemoveFile(path); // best effort: tried again by the next pass
}

} // namespace

bool IsArchiverTemporaryName(std::string_view name) {
    return HasForm(name, kArchiverTemporaryPrefix, 6, IsAsciiAlnum);
}

bool IsRestoreFolderName(std::string_view name) {
    return HasForm(name, kRestoreFolderPrefix, 8, IsHexDigit);
}

bool IsUninstallStagingName(std::string_view name) {
    return HasForm(name, kUninstallStagingPrefix, 6, IsAsciiAlnum);
}

bool IsDownloadStagingName(std::string_view name) {
    return HasForm(name, kDownloadStagingPrefix, 6, IsAsciiAlnum);
}

bool IsInstallStagingName(std::string_view name) {
    return HasForm(name, kInstallStagingPrefix, 6, IsAsciiAlnum);
}

std::string MakeRestoreFolder(const std::string& levelsFolder) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    // create_directory answers false with no error when the name already exists, and another name
    // is then drawn. Any real error ends the attempts at once with an empty result, as do 100
    // collisions.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kRestoreFolderPrefix);
        // One 32-bit draw gives all eight digits, lowest four bits first: bits 0x1234abcd give
        // "dcba4321".
        for (std::uint32_t bits = random(), i = 0; i < 8; ++i, bits >>= 4)
            name += kHex[bits & 15];
        const std::string path = platform::JoinPath(levelsFolder, name);
        std::error_code ec;
        if (std::filesystem::create_directory(platform::FsPath(path), ec)) return path;
        if (ec) return {};
    }
    return {};
}

bool RemoveIfArchiverTemporary(const TreeFolder& folder, const platform::FolderEntry& entry) {
    if (!IsArchiverTemporaryName(entry.Name)) return false;
    const std::string_view relative = folder.Relative;
    // The folder qualifies only when its first component names a game and it is either that folder
    // itself or its direct Mods folder. "MotS\Mods" qualifies; "MotS\Mods\old" does not, since its
    // rest "Mods\old" is not kModsFolderName.
    const std::size_t cut = relative.find('\\');
    const std::string_view top = relative.substr(0, cut);
    const bool archiveFolder =
        std::any_of(kAllGames.begin(), kAllGames.end(),
                    [&](GameKind g) { return SameFileName(top, GameFolderName(g)); }) &&
        (cut == std::string_view::npos || SameFileName(relative.substr(cut + 1), kModsFolderName));
    if (!archiveFolder) return false;
    // True is answered even when the removal fails, so the walk still leaves the entry out.
    RemoveEntry(folder.Path, entry);
    return true;
}

void RemoveStaleTemporaries(const AppState& state) {
    const std::string& levels = state.LevelsFolder;
    for (const platform::FolderEntry& e : EntriesOf(levels)) {
        // An archiver temporary is taken whether it is a file or a folder. The staging and restore
        // folders are taken only as folders, and the listing and readme write temporaries only as
        // files.
        if (IsArchiverTemporaryName(e.Name) ||
            (e.IsFolder && (IsRestoreFolderName(e.Name) || IsUninstallStagingName(e.Name) ||
                            IsDownloadStagingName(e.Name))) ||
            (!e.IsFolder && (platform::IsAtomicWriteTemporary(e.Name, kListingName) ||
                             platform::IsAtomicWriteTemporary(e.Name, kReadmeName))))
            RemoveEntry(levels, e);
    }

    for (GameKind game : kAllGames) {
        const std::string* exe = game == GameKind::JK ? &state.JKExePath : &state.MotSExePath;
        // A game with no exe path set, or whose exe is gone, has no Episode folder to look in.
        if (exe->empty() || !platform::FileExists(*exe)) continue;
        const auto episode = platform::FindChildNoCase(GameDataFolder(*exe, game), "Episode");
        if (!episode) continue;
        for (const platform::FolderEntry& e : EntriesOf(*episode))
            if (e.IsFolder && IsInstallStagingName(e.Name)) RemoveEntry(*episode, e);
    }

    // WriteArchiver's own temporary, left when a run was killed while writing the archiver,
    // and the archivers of Gobshelf programs that ended without removing theirs (a running
    // one's copy is its own).
    const std::filesystem::path archiver = platform::FsPath(ArchiverPath(state));
    const std::string archiverName = platform::FromFsPath(archiver.filename());
    const std::string folder = platform::FromFsPath(archiver.parent_path());
    if (folder.empty()) return; // no folder of its own: the current one is none of ours
    for (const platform::FolderEntry& e : EntriesOf(folder)) {
        if (e.IsFolder) continue;
        // A name that yields no owner process is removed only as an atomic-write temporary of the
        // archiver's name. The current process's own copy is never removed for its owner.
        const std::optional<int> owner = ArchiverProcessOf(e.Name);
        const bool left =
            owner && *owner != platform::CurrentProcessId() && !platform::ProcessIsRunning(*owner);
        if (left || platform::IsAtomicWriteTemporary(e.Name, archiverName))
            (void)platform::RemoveFile(platform::JoinPath(folder, e.Name)); // tried again next pass
    }
}

} // namespace gobshelf
