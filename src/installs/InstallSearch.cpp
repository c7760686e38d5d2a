/*
 * Finds the games' installs from an InstallSearchPlaces, which PlacesOfThisSystem fills or a test
 * builds. FindGameInstalls runs the finders in a fixed order, and each one passes programs or
 * folders to one Collector. The Collector recognises the program and keeps a game's program only
 * the first time its canonical path comes, so the earlier finder wins a duplicate. Prefixes met in
 * Steam's, Heroic's and Lutris's records join ~/.wine and WINEPREFIX, and the usual install
 * folders are searched inside each of them. OpenJKDF2 comes last, as it looks beside the games
 * found before it.
 */
#include "installs/InstallSearch.h"

#include "core/GameFolder.h"
#include "installs/GameFiles.h"
#include "installs/JsonValues.h"
#include "installs/LutrisGameConfig.h"
#include "installs/SteamLibraries.h"
#include "platform/Environment.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "text/Text.h"

#include <algorithm>
#include <filesystem>

namespace gobshelf {

namespace {

// A Lutris or Heroic folder holds one record per game; more than this is not a real one.
constexpr std::size_t kMostRecords = 4096;

// The usual folders games are installed in, below a drive's root.
constexpr std::string_view kUsualFolders[] = {
    "GOG Games",
    "GOG Galaxy/Games",
    "Program Files (x86)/GOG Galaxy/Games",
    "Program Files (x86)/LucasArts",
    "Program Files/LucasArts",
};

// The folder below root along a relative path, each part found whatever its letter case.
std::optional<std::string> FolderBelow(const std::string& root, std::string_view relative) {
    std::string folder = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        // find gives npos for the last part, and min turns that into the end. For "GOG
        // Galaxy/Games" the first round takes "GOG Galaxy" and start becomes 11; the second takes
        // "Games" and start becomes 17, past the size of 16, which ends the loop.
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const auto part = relative.substr(start, end - start);
        auto next = ChildNoCase(folder, part);
        // A missing part, or one that is a file, ends the walk with nothing.
        if (!next || !platform::FolderExists(*next)) return std::nullopt;
        folder = *next;
        start = end + 1;
    }
    return folder;
}

// Holds a reference to the result, which must outlive it.
class Collector {
public:
    explicit Collector(InstallSearch& out) : out_(out) {}

    void Add(GameInstall install) {
        // The game's index and the canonical path are joined by a newline. One program counts once
        // per game however its path is spelled, yet once for each game it is recognised as. The
        // first install to arrive is kept.
        std::string key =
            std::to_string(GameIndex(install.Game)) + '\n' + CanonicalPath(install.Executable);
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) return;
        seen_.push_back(std::move(key));
        out_.Installs.push_back(std::move(install));
    }

    // Every game whose program the folder holds, recognised as such.
    void AddFolder(const std::string& folder, InstallSource source, const std::string& prefix,
                   bool steamFirst = false) {
        for (GameKind game : kAllGames) {
            const auto program = GameProgramIn(folder, game, steamFirst);
            if (program) AddProgram(*program, game, source, prefix);
        }
    }

    // The program, when it is one of the game's; a wrapper stands for the program beside it.
    bool AddProgram(const std::string& program, GameKind game, InstallSource source,
                    const std::string& prefix) {
        // A wrapper comes back as the program beside it, with that program's engine and game
        // folder.
        const auto found = RecogniseGameProgram(program, game);
        if (!found) return false;
        GameInstall install;
        install.Game = game;
        install.Source = source;
        install.Engine = found->Engine;
        install.Executable = found->Executable;
        install.GameFolder = found->GameFolder;
        // When no prefix is recorded, the prefix is the folder above the program's drive_c, or
        // empty when there is none.
        install.WinePrefix = prefix.empty() ? WinePrefixOf(found->Executable) : prefix;
        Add(std::move(install));
        // True means recognised even when Add dropped a duplicate, so FindGogRegistry then skips
        // its folder fallback.
        return true;
    }

    void Problem(std::string text) { out_.Problems.push_back(std::move(text)); }
    const std::vector<GameInstall>& Installs() const { return out_.Installs; }

private:
    InstallSearch& out_;
    std::vector<std::string> seen_;
};

// The Wine prefix a launcher records: the folder itself, or for Proton its "pfx" below, where
// drive_c is.
std::string PrefixHoldingDrive(const std::string& recorded) {
    // A recorded folder without drive_c whose pfx holds one gives recorded/pfx. Otherwise the
    // recorded folder comes back as it is, and AddPrefix then rejects it if it lacks drive_c.
    if (recorded.empty() || platform::FolderExists(platform::JoinPath(recorded, "drive_c")))
        return recorded;
    const std::string proton = platform::JoinPath(recorded, "pfx");
    return platform::FolderExists(platform::JoinPath(proton, "drive_c")) ? proton : recorded;
}

void AddPrefix(std::vector<std::string>& prefixes, const std::string& recorded) {
    const std::string prefix = PrefixHoldingDrive(recorded);
    if (prefix.empty() || !platform::FolderExists(platform::JoinPath(prefix, "drive_c"))) return;
    // Keeps one prefix per canonical path; the first spelling offered is the one kept.
    const std::string canonical = CanonicalPath(prefix);
    for (const std::string& p : prefixes)
        if (CanonicalPath(p) == canonical) return;
    prefixes.push_back(prefix);
}

// Besides the installs, it offers each library's Proton prefix for both games, built from the
// library and the app id alone. A prefix is therefore searched even when that game is installed in
// another library.
void FindSteam(const InstallSearchPlaces& places, Collector& found,
               std::vector<std::string>& prefixes) {
    const SteamScan scan = ScanSteamLibraries(places.SteamFolders);
    for (const std::string& problem : scan.Problems)
        found.Problem(problem);
    for (const SteamGameInstall& game : scan.Games) {
        const auto program = GameProgramIn(game.GameFolder, game.Game, true);
        if (!program) continue;
        const auto recognised = RecogniseGameProgram(*program, game.Game);
        if (!recognised) continue;
        const std::string prefix = SteamPrefixPath(game);
        GameInstall install;
        install.Game = game.Game;
        install.Source = InstallSource::Steam;
        install.Executable = recognised->Executable;
        install.GameFolder = recognised->GameFolder;
        // Set only when the folder exists, so a game never started under Proton has no prefix.
        if (platform::FolderExists(prefix)) install.WinePrefix = prefix;
        install.SteamAppId = game.AppId;
        found.Add(std::move(install));
    }
    // Proton's prefixes of the two games, wherever the games themselves are.
    for (const std::string& library : scan.Libraries)
        for (GameKind game : kAllGames)
            AddPrefix(prefixes,
                      SteamPrefixPath({game, std::string(SteamAppId(game)), library, {}}));
}

// The || keeps any after the call, so AddProgram runs for both games. Only when neither game
// recognises the exe, or no exe is recorded, is a recorded path searched instead.
void FindGogRegistry(const InstallSearchPlaces& places, Collector& found) {
    for (const GogRecord& record : places.GogRegistry) {
        bool any = false;
        for (GameKind game : kAllGames)
            if (!record.Exe.empty())
                any = found.AddProgram(record.Exe, game, InstallSource::Gog, {}) || any;
        if (!any && !record.Path.empty()) found.AddFolder(record.Path, InstallSource::Gog, {});
    }
}

std::vector<std::string> HeroicFolders(const std::string& home) {
    return {platform::JoinPath(home, ".config/heroic"),
            platform::JoinPath(home, ".var/app/com.heroicgameslauncher.hgl/config/heroic")};
}

void FindHeroic(const InstallSearchPlaces& places, Collector& found,
                std::vector<std::string>& prefixes) {
    if (places.Home.empty()) return;
    for (const std::string& heroic : HeroicFolders(places.Home)) {
        const std::string installed = platform::JoinPath(heroic, "gog_store/installed.json");
        // No installed.json means Heroic is not in that folder, which is no problem; one that
        // cannot be read or parsed is reported.
        if (!platform::FileExists(installed)) continue;
        const auto bytes = ReadConfigurationFile(installed);
        std::string problem;
        const auto document = bytes ? ParseJson(*bytes, &problem) : std::nullopt;
        const JsonValue* list = document ? document->Member("installed") : nullptr;
        if (!list || list->Type != JsonValue::Kind::Array) {
            // problem is empty when reading the file failed, so the generic reason is given.
            found.Problem(
                installed + " was skipped: " +
                (problem.empty() ? std::string("it holds no list of installed games.") : problem));
            continue;
        }
        for (const JsonValue& game : list->Items) {
            const auto path = game.StringMember("install_path");
            const auto appName = game.StringMember("appName");
            if (!path) continue;
            std::string prefix;
            // Its own settings name the prefix; appName is a number, never a path.
            if (appName && !appName->empty() &&
                std::all_of(appName->begin(), appName->end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                const std::string config =
                    platform::JoinPath(heroic, "GamesConfig/" + *appName + ".json");
                if (const auto configBytes = ReadConfigurationFile(config)) {
                    const auto settings = ParseJson(*configBytes);
                    // The settings sit under a member named by the appName, e.g. {"1234":
                    // {"winePrefix": ...}}; a file that does not parse leaves the prefix empty.
                    const JsonValue* own = settings ? settings->Member(*appName) : nullptr;
                    if (own) prefix = own->StringMember("winePrefix").value_or(std::string());
                }
            }
            // A Proton-style record without its pfx part is moved to the folder holding drive_c.
            // An empty prefix stays empty, and AddProgram later falls back to WinePrefixOf.
            prefix = PrefixHoldingDrive(prefix);
            AddPrefix(prefixes, prefix);
            found.AddFolder(*path, InstallSource::Heroic, prefix);
        }
    }
}

std::vector<std::string> LutrisFolders(const std::string& home) {
    return {platform::JoinPath(home, ".config/lutris/games"),
            platform::JoinPath(home, ".local/share/lutris/games"),
            platform::JoinPath(home, ".var/app/net.lutris.Lutris/config/lutris/games"),
            platform::JoinPath(home, ".var/app/net.lutris.Lutris/data/lutris/games")};
}

void FindLutris(const InstallSearchPlaces& places, Collector& found,
                std::vector<std::string>& prefixes) {
    if (places.Home.empty()) return;
    for (const std::string& folder : LutrisFolders(places.Home)) {
        // The entries are capped at kMostRecords, then sorted by name so the records are read in
        // the same order on each run.
        auto entries = platform::ListFolder(folder, platform::ListingDetail::KindsOnly);
        if (entries.size() > kMostRecords) entries.resize(kMostRecords);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.Name < b.Name; });
        for (const platform::FolderEntry& e : entries) {
            if (e.IsFolder || !text::MatchesPattern(e.Name, "*.yml")) continue;
            const auto bytes = ReadConfigurationFile(platform::JoinPath(folder, e.Name), 1u << 20);
            if (!bytes) continue;
            const LutrisGameConfig config = ReadLutrisGameConfig(*bytes);
            if (config.Exe.empty()) continue;
            std::string exe = config.Exe;
            // A relative exe is taken against the working directory, or else the prefix, and the
            // record is skipped when there is neither. E.g. "JK.EXE" with working dir "/games/jk"
            // becomes "/games/jk/JK.EXE".
            if (!std::filesystem::path(platform::FsPath(exe)).is_absolute()) {
                const std::string base =
                    !config.WorkingDir.empty() ? config.WorkingDir : config.Prefix;
                if (base.empty()) continue;
                exe = platform::JoinPath(base, exe);
            }
            // The prefix is offered to the Wine search even when the program is not recognised.
            AddPrefix(prefixes, config.Prefix);
            for (GameKind game : kAllGames)
                found.AddProgram(exe, game, InstallSource::Lutris, config.Prefix);
        }
    }
}

// Each folder directly inside a usual folder below root is tried as a game folder; for a prefix,
// root is its drive_c.
void FindInUsualFolders(const std::string& root, InstallSource source, const std::string& prefix,
                        Collector& found) {
    for (std::string_view relative : kUsualFolders) {
        const auto folder = FolderBelow(root, relative);
        if (!folder) continue;
        for (const platform::FolderEntry& e :
             platform::ListFolder(*folder, platform::ListingDetail::KindsOnly))
            if (e.IsFolder) found.AddFolder(platform::JoinPath(*folder, e.Name), source, prefix);
    }
}

void FindOpenJkdf2(const InstallSearchPlaces& places, Collector& found) {
    // Beside a game found already.
    const std::vector<GameInstall> before = found.Installs();
    for (const GameInstall& install : before)
        for (std::string_view name : OpenJkdf2ProgramNames()) {
            // Each OpenJKDF2 name found as a file in the game folder adds its own install.
            const auto program = ChildNoCase(install.GameFolder, name);
            if (!program || !platform::FileExists(*program)) continue;
            GameInstall engine;
            engine.Game = install.Game;
            engine.Source = InstallSource::OpenJkdf2;
            engine.Engine = GameEngine::OpenJkdf2;
            engine.Executable = *program;
            engine.GameFolder = install.GameFolder;
            found.Add(std::move(engine));
        }
    // On PATH, with each data folder that holds the game.
    for (const std::string& program : places.OpenJkdf2OnPath)
        for (GameKind game : kAllGames)
            for (const std::string& data : places.OpenJkdf2Data[GameIndex(game)]) {
                // Only the first data folder holding the game is used per program, hence the
                // break.
                if (!HasGameResources(data, game)) continue;
                GameInstall engine;
                engine.Game = game;
                engine.Source = InstallSource::OpenJkdf2;
                engine.Engine = GameEngine::OpenJkdf2;
                engine.Executable = program;
                engine.GameFolder = data;
                found.Add(std::move(engine));
                break; // the engine reads the first that has the game
            }
}

} // namespace

// The return after the switch covers a value outside the enumerators.
std::string_view SourceWord(InstallSource source) {
    switch (source) {
    case InstallSource::Steam:
        return "steam";
    case InstallSource::Gog:
        return "gog";
    case InstallSource::Heroic:
        return "heroic";
    case InstallSource::Lutris:
        return "lutris";
    case InstallSource::Wine:
        return "wine";
    case InstallSource::Folder:
        return "folder";
    case InstallSource::OpenJkdf2:
        return "openjkdf2";
    }
    return "folder";
}

std::string WinePrefixOf(const std::string& path) {
    std::filesystem::path p = platform::FsPath(path);
    // Climbs at most 64 levels, stopping at the root and comparing names without regard to case.
    // "/home/u/.wine/drive_c/GOG Games/JK/JK.EXE" climbs past JK.EXE, JK and GOG Games to drive_c
    // and gives "/home/u/.wine".
    for (int depth = 0; depth < 64 && p.has_relative_path(); ++depth) {
        if (text::IEquals(platform::FromFsPath(p.filename()), "drive_c"))
            return platform::FromFsPath(p.parent_path());
        p = p.parent_path();
    }
    return {};
}

// The registry and the fixed drives are read only on Windows; the other places are read
// everywhere.
InstallSearchPlaces PlacesOfThisSystem() {
    InstallSearchPlaces places;
    places.Home = platform::HomeFolder();
    places.SteamFolders = SteamFolders(places.Home);
#ifdef _WIN32
    constexpr std::string_view kGogGames = "SOFTWARE\\WOW6432Node\\GOG.com\\Games";
    for (const std::string& id :
         platform::RegistrySubkeys(platform::RegistryRoot::LocalMachine, kGogGames)) {
        const std::string key = std::string(kGogGames) + "\\" + id;
        GogRecord record;
        record.Path = platform::RegistryString(platform::RegistryRoot::LocalMachine, key, "path")
                          .value_or(std::string());
        record.Exe = platform::RegistryString(platform::RegistryRoot::LocalMachine, key, "exe")
                         .value_or(std::string());
        places.GogRegistry.push_back(std::move(record));
    }
    places.FixedDrives = platform::FixedDrives();
#endif
    // Empty when the variable is unset, which AddPrefix ignores.
    places.WinePrefixVariable = platform::EnvironmentValue("WINEPREFIX").value_or(std::string());
    for (std::string_view name : OpenJkdf2ProgramNames())
        if (auto program = platform::FindOnPath(name)) places.OpenJkdf2OnPath.push_back(*program);
    for (GameKind game : kAllGames)
        places.OpenJkdf2Data[GameIndex(game)] = OpenJkdf2DataFolders(game);
    return places;
}

// The order of the finders is the order of Installs, and it decides which source keeps a program
// found twice.
InstallSearch FindGameInstalls(const InstallSearchPlaces& places) {
    InstallSearch out;
    Collector found(out);
    std::vector<std::string> prefixes;
    FindSteam(places, found, prefixes);
    FindGogRegistry(places, found);
    FindHeroic(places, found, prefixes);
    FindLutris(places, found, prefixes);

    std::vector<std::string> wine;
    // ~/.wine and WINEPREFIX are offered before the launchers' prefixes. AddPrefix keeps each
    // prefix once, so a prefix reached several ways is searched once.
    if (!places.Home.empty()) AddPrefix(wine, platform::JoinPath(places.Home, ".wine"));
    AddPrefix(wine, places.WinePrefixVariable);
    for (const std::string& prefix : prefixes)
        AddPrefix(wine, prefix);
    for (const std::string& prefix : wine)
        FindInUsualFolders(platform::JoinPath(prefix, "drive_c"), InstallSource::Wine, prefix,
                           found);
    // FixedDrives is filled by PlacesOfThisSystem only on Windows.
    for (const std::string& drive : places.FixedDrives)
        FindInUsualFolders(drive, InstallSource::Folder, {}, found);

    // Runs last, as it looks in the folders of installs already found.
    FindOpenJkdf2(places, found);
    return out;
}

} // namespace gobshelf
