/*
 * Finds Steam libraries, and the two games installed in them, from Steam's own files.
 * ScanSteamLibraries adds each Steam folder as a library, parses its libraryfolders.vdf with
 * ParseKeyValues, and adds the libraries listed there after all the Steam folders; AddLibrary
 * drops any folder whose CanonicalPath was already seen. GameInLibrary then finds each game's
 * appmanifest, reads installdir through InstallDirOf and checks that the folder under
 * steamapps/common exists. SteamInstallOfProgram climbs from a program's path to the same layout
 * and confirms it with GameInLibrary.
 */
#include "installs/SteamLibraries.h"

#include "installs/GameFiles.h"
#include "installs/KeyValues.h"
#include "platform/Environment.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>
#include <filesystem>

namespace gobshelf {

namespace {

constexpr GameKind kSteamGames[] = {GameKind::JK, GameKind::MotS};

bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> SteamAppsOf(const std::string& library) {
    auto folder = ChildNoCase(library, "steamapps");
    if (!folder || !platform::FolderExists(*folder)) return std::nullopt;
    return folder;
}

// The libraries a libraryfolders.vdf lists: numbered blocks with a "path" (the current layout)
// or numbered keys whose values are the paths (the older one).
std::vector<std::string> LibrariesListed(const KeyValueNode& root) {
    std::vector<std::string> out;
    const KeyValueNode* list = root.Find("libraryfolders");
    if (!list || !list->IsBlock) return out;
    for (const KeyValueNode& child : list->Children) {
        // Only keys made wholly of digits name libraries; any other key in the block is passed
        // over, and an empty path is later dropped by AddLibrary.
        if (!IsDigits(child.Key)) continue;
        if (child.IsBlock) {
            if (const KeyValueNode* path = child.Find("path"); path && !path->IsBlock)
                out.push_back(path->Value);
        } else {
            out.push_back(child.Value);
        }
    }
    return out;
}

// seen holds canonical forms while libraries keeps the spelling first given, so /a/b and /a/./b
// add one library.
void AddLibrary(std::vector<std::string>& libraries, std::vector<std::string>& seen,
                const std::string& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) return;
    std::string canonical = CanonicalPath(folder);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) return;
    seen.push_back(std::move(canonical));
    libraries.push_back(folder);
}

// The installdir of a manifest; nothing with a problem when the file is damaged.
std::optional<std::string> InstallDirOf(const std::string& manifest, std::string* problem) {
    // An unreadable or oversized manifest returns nothing and leaves problem empty, so
    // GameInLibrary records nothing for it.
    const auto bytes = ReadConfigurationFile(manifest);
    if (!bytes) return std::nullopt;
    const KeyValueDocument document = ParseKeyValues(*bytes);
    const KeyValueNode* state = document.Root.Find("AppState");
    const KeyValueNode* dir = state && state->IsBlock ? state->Find("installdir") : nullptr;
    // A text that failed to parse is refused even when installdir was read before the damage, and
    // its parse problem is what is reported.
    if (!document.Ok() || !dir || dir->IsBlock || dir->Value.empty()) {
        if (problem)
            *problem =
                manifest + " was skipped: " +
                (document.Ok() ? std::string("it names no install folder.") : document.Problem);
        return std::nullopt;
    }
    // The install folder is one name below steamapps/common, never a path out of it.
    const std::string& value = dir->Value;
    // Slashes of either kind are refused on every platform, so a value such as a/b never reaches
    // ChildNoCase.
    if (value == "." || value == ".." || value.find_first_of("/\\") != std::string::npos) {
        if (problem) *problem = manifest + " was skipped: its install folder is not a plain name.";
        return std::nullopt;
    }
    return value;
}

std::optional<SteamGameInstall> GameInLibrary(const std::string& library, GameKind game,
                                              std::vector<std::string>* problems) {
    const auto steamapps = SteamAppsOf(library);
    if (!steamapps) return std::nullopt;
    const std::string appId(SteamAppId(game));
    const auto manifest = ChildNoCase(*steamapps, "appmanifest_" + appId + ".acf");
    if (!manifest || !platform::FileExists(*manifest)) return std::nullopt;
    std::string problem;
    const auto dir = InstallDirOf(*manifest, &problem);
    if (!dir) {
        if (problems && !problem.empty()) problems->push_back(problem);
        return std::nullopt;
    }
    const auto common = ChildNoCase(*steamapps, "common");
    if (!common) return std::nullopt;
    const auto folder = ChildNoCase(*common, *dir);
    if (!folder || !platform::FolderExists(*folder)) return std::nullopt;
    return SteamGameInstall{game, appId, library, *folder};
}

} // namespace

std::optional<std::string> ReadConfigurationFile(const std::string& path, std::size_t limit) {
    // Only a regular file is read. The size is checked before reading and again on the bytes read,
    // since the file can change in between; the default limit, 4u << 20, is 4,194,304 bytes.
    if (platform::KindOfEntry(path) != platform::EntryKind::RegularFile) return std::nullopt;
    const auto size = platform::FileSize(path);
    if (!size || *size > limit) return std::nullopt;
    auto bytes = platform::ReadWholeFile(path);
    if (!bytes || bytes->size() > limit) return std::nullopt;
    return bytes;
}

std::string CanonicalPath(const std::string& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and appends the rest; on any
    // error the input is returned unchanged.
    const auto canonical = std::filesystem::weakly_canonical(platform::FsPath(path), ec);
    if (ec) return path;
    std::string out = platform::FromFsPath(canonical);
    // Uppercasing makes two spellings that differ only in case compare equal in AddLibrary's seen
    // list.
    if (platform::FileNamesIgnoreCase()) out = text::UpperAscii(out);
    return out;
}

std::vector<std::string> SteamFolders(const std::string& home) {
    std::vector<std::string> candidates;
#ifdef _WIN32
    (void)home;
    using platform::RegistryRoot;
    // Both registry values are taken when present, the current user's first; one naming a missing
    // folder is dropped below.
    if (auto path = platform::RegistryString(RegistryRoot::CurrentUser, "Software\\Valve\\Steam",
                                             "SteamPath"))
        candidates.push_back(*path);
    if (auto path = platform::RegistryString(RegistryRoot::LocalMachine,
                                             "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"))
        candidates.push_back(*path);
    for (std::string& c : candidates)
        std::replace(c.begin(), c.end(), '/', '\\'); // SteamPath is written with slashes
#else
    if (!home.empty())
        for (const char* below : {".local/share/Steam", ".steam/steam", ".steam/root",
                                  ".var/app/com.valvesoftware.Steam/.local/share/Steam"})
            candidates.push_back(platform::JoinPath(home, below));
#endif
    std::vector<std::string> out;
    for (const std::string& c : candidates)
        if (platform::FolderExists(c)) out.push_back(c);
    return out;
}

SteamScan ScanSteamLibraries(const std::vector<std::string>& steamFolders) {
    SteamScan scan;
    std::vector<std::string> seen;
    std::vector<std::string> listed;
    for (const std::string& steam : steamFolders) {
        // The Steam folder is added before its list is read, which puts the Steam folders first in
        // Libraries.
        AddLibrary(scan.Libraries, seen, steam);
        const auto steamapps = SteamAppsOf(steam);
        if (!steamapps) continue;
        const auto vdf = ChildNoCase(*steamapps, "libraryfolders.vdf");
        if (!vdf || !platform::FileExists(*vdf)) continue;
        const auto bytes = ReadConfigurationFile(*vdf);
        // A vdf that is too large or unreadable is reported, while a missing one is passed over
        // silently.
        if (!bytes) {
            scan.Problems.push_back(*vdf + " was skipped: it cannot be read.");
            continue;
        }
        const KeyValueDocument document = ParseKeyValues(*bytes);
        // A damaged vdf adds no libraries, even though ParseKeyValues kept what it read before the
        // damage.
        if (!document.Ok()) {
            scan.Problems.push_back(*vdf + " was skipped: " + document.Problem);
            continue;
        }
        for (std::string& library : LibrariesListed(document.Root))
            listed.push_back(std::move(library));
    }
    for (const std::string& library : listed)
        AddLibrary(scan.Libraries, seen, library);
    // Libraries are searched in order and each one tries every game in kSteamGames; a game
    // installed in two libraries is listed twice.
    for (const std::string& library : scan.Libraries)
        for (GameKind game : kSteamGames)
            if (auto found = GameInLibrary(library, game, &scan.Problems))
                scan.Games.push_back(std::move(*found));
    return scan;
}

std::optional<SteamGameInstall> SteamInstallOfProgram(const std::string& program) {
    // LIBRARY / steamapps / common / INSTALLDIR / ... / program
    std::filesystem::path path = platform::FsPath(platform::AbsolutePath(program)).parent_path();
    // The climb stops after 16 levels or at the root. For /lib/steamapps/common/Game/bin/x.exe the
    // first turn tests bin, whose parent is Game, not common; the second tests Game and gives
    // library /lib and installDir Game.
    for (int depth = 0; depth < 16 && path.has_relative_path(); ++depth) {
        const std::filesystem::path common = path.parent_path();
        const std::filesystem::path steamapps = common.parent_path();
        if (text::IEquals(platform::FromFsPath(common.filename()), "common") &&
            text::IEquals(platform::FromFsPath(steamapps.filename()), "steamapps")) {
            const std::string library = platform::FromFsPath(steamapps.parent_path());
            const std::string installDir = platform::FromFsPath(path.filename());
            // The first match of steamapps/common decides: when no game's manifest names
            // installDir, nothing is returned and the climb goes no higher.
            for (GameKind game : kSteamGames) {
                const auto found = GameInLibrary(library, game, nullptr);
                if (found && text::IEquals(text::LastNamePart(found->GameFolder), installDir))
                    return found;
            }
            return std::nullopt;
        }
        path = path.parent_path();
    }
    return std::nullopt;
}

std::string SteamPrefixPath(const SteamGameInstall& install) {
    // When Library has no steamapps folder the path is still formed under Library/steamapps, so a
    // path is always returned.
    const std::string steamapps =
        SteamAppsOf(install.Library).value_or(platform::JoinPath(install.Library, "steamapps"));
    return platform::JoinPath(
        platform::JoinPath(platform::JoinPath(steamapps, "compatdata"), install.AppId), "pfx");
}

} // namespace gobshelf
