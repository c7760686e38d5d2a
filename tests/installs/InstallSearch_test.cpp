// Finding the games in generated homes: Steam's libraries in both layouts of
// libraryfolders.vdf, Flatpak Steam, Wine prefixes (Steam's own among them), Heroic, Lutris and
// OpenJKDF2 with its data folder; damaged records skipped with a word why.
#include "installs/InstallSearch.h"

#include "support/GameInstalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace gobshelf {
namespace {

using support::TempDir;
using support::WriteGameFolder;
using support::WriteSteamGame;

constexpr char kJKSteamDir[] = "Star Wars Jedi Knight";
constexpr char kMotSSteamDir[] = "Jedi Knight Mysteries of the Sith";
constexpr char kJKGogDir[] = "Star Wars Jedi Knight - Dark Forces 2";

// One line per install, as find-games prints it.
std::vector<std::string> Lines(const InstallSearch& search) {
    // Game, source, engine and program, tab-separated, with the Wine prefix added only when there
    // is one.
    std::vector<std::string> lines;
    for (const GameInstall& i : search.Installs) {
        std::string line = std::string(GameLabel(i.Game)) + '\t' +
                           std::string(SourceWord(i.Source)) + '\t' +
                           std::string(EngineWord(i.Engine)) + '\t' + i.Executable;
        if (!i.WinePrefix.empty()) line += '\t' + i.WinePrefix;
        lines.push_back(line);
    }
    return lines;
}

// Each case gets its own temporary root with the home beneath it. At turns a path relative to the
// root into the absolute form the expected lines hold.
struct Home {
    TempDir root;
    InstallSearchPlaces places;
    Home() { places.Home = root.Join("home"); }
    std::string At(std::string_view relative) const { return root.Join(relative); }
};

struct Case {
    const char* name;
    // Builds the home and gives the lines find-games should print for it.
    std::function<std::vector<std::string>(Home&)> build;
    // Each word must appear in the one problem the search reports. With no words, no problem may
    // be reported at all.
    std::vector<std::string> problemsMention = {};
};

TEST(InstallSearch, GeneratedHomes) {
#ifdef _WIN32
    // The homes follow Linux layouts, so the test is skipped on Windows.
    GTEST_SKIP() << "the homes here are laid out as on Linux: Steam in ~/.local/share, Wine "
                    "prefixes, Heroic and Lutris";
#endif
    const std::vector<Case> cases = {
        {"Steam: libraries in today's layout and the older one, Proton's prefix",
         [](Home& h) {
             const std::string steam = "home/.local/share/Steam";
             // The library list names the Steam folder itself and a second library on disk1.
             h.root.WriteFile(
                 steam + "/steamapps/libraryfolders.vdf",
                 support::LibraryFoldersVdf({h.At(steam), h.At("disk1/SteamLibrary")}));
             // A second Steam folder, written before its libraries moved to today's layout.
             h.root.WriteFile("home/.steam/root/steamapps/libraryfolders.vdf",
                              support::OldLibraryFoldersVdf({h.At("disk2/Games")}));
             const std::string jk = WriteSteamGame(h.root, "disk1/SteamLibrary", GameKind::JK,
                                                   kJKSteamDir, "JediKnight.exe");
             const std::string mots = WriteSteamGame(h.root, "disk2/Games", GameKind::MotS,
                                                     kMotSSteamDir, "JediKnightM.exe");
             // The Mysteries of the Sith line carries this prefix, while the Jedi Knight Steam
             // line has none.
             const std::string pfx = "disk2/Games/steamapps/compatdata/32390/pfx";
             // A GOG install the player put into Proton's prefix is found there too.
             const std::string gog = WriteGameFolder(
                 h.root, pfx + "/drive_c/GOG Games/" + kJKGogDir, GameKind::JK, "JK.EXE");
             // Both Steam folders are given, so the library on disk2 is reached only through the
             // older-layout list.
             h.places.SteamFolders = {h.At(steam), h.At("home/.steam/root")};
             // The vectors are compared in order, so this order of lines is the one the search
             // must produce.
             return std::vector<std::string>{"JK\tsteam\toriginal\t" + jk,
                                             "MotS\tsteam\toriginal\t" + mots + "\t" + h.At(pfx),
                                             "JK\twine\toriginal\t" + gog + "\t" + h.At(pfx)};
         }},
        {"Flatpak Steam, the program's name in another letter case",
         [](Home& h) {
             const std::string steam = "home/.var/app/com.valvesoftware.Steam/.local/share/Steam";
             // The program's name is written in capitals and is still found.
             const std::string jk =
                 WriteSteamGame(h.root, steam, GameKind::JK, kJKSteamDir, "JEDIKNIGHT.EXE");
             h.places.SteamFolders = {h.At(steam)};
             return std::vector<std::string>{"JK\tsteam\toriginal\t" + jk};
         }},
        {"a damaged libraryfolders.vdf: skipped with a word, the Steam folder still read",
         [](Home& h) {
             const std::string steam = "home/.local/share/Steam";
             // The list breaks off inside a quoted path.
             h.root.WriteFile(steam + "/steamapps/libraryfolders.vdf",
                              "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\" \"/x");
             const std::string jk =
                 WriteSteamGame(h.root, steam, GameKind::JK, kJKSteamDir, "JediKnight.exe");
             h.places.SteamFolders = {h.At(steam)};
             return std::vector<std::string>{"JK\tsteam\toriginal\t" + jk};
         },
         {"libraryfolders.vdf was skipped"}},
        {"~/.wine and WINEPREFIX: GOG Games and LucasArts; a wrapper stands for the program",
         [](Home& h) {
             // Only the wrapper sits here before the game folder is written; the expected line
             // names JK.EXE, not JKStart.exe.
             h.root.WriteFile(std::string("home/.wine/drive_c/GOG Games/") + kJKGogDir +
                                  "/JKStart.exe",
                              support::FakePeProgram());
             const std::string jk =
                 WriteGameFolder(h.root, std::string("home/.wine/drive_c/GOG Games/") + kJKGogDir,
                                 GameKind::JK, "JK.EXE");
             const std::string mots = WriteGameFolder(
                 h.root, "pfx/drive_c/Program Files (x86)/LucasArts/Mysteries of the Sith",
                 GameKind::MotS, "JKM.EXE");
             // Named like the game, but without its resources: not a game.
             WriteGameFolder(h.root, "pfx/drive_c/GOG Games/Broken", GameKind::JK, "JK.EXE", false);
             // The WINEPREFIX value adds a second prefix besides ~/.wine.
             h.places.WinePrefixVariable = h.At("pfx");
             return std::vector<std::string>{"JK\twine\toriginal\t" + jk + "\t" +
                                                 h.At("home/.wine"),
                                             "MotS\twine\toriginal\t" + mots + "\t" + h.At("pfx")};
         }},
        {"Heroic: its GOG installs with the prefix each game's settings name (Proton's: pfx)",
         [](Home& h) {
             const std::string game = std::string("home/Games/Heroic/") + kJKGogDir;
             const std::string jk = WriteGameFolder(h.root, game, GameKind::JK, "JK.EXE");
             // win.ini makes a pfx folder inside the prefix the settings name. The expected prefix
             // is that ".../jk/pfx", not ".../jk" itself.
             h.root.WriteFile("home/Games/Heroic/Prefixes/jk/pfx/drive_c/windows/win.ini", "");
             // The install list records where the game lies; the settings file with the same
             // appName gives its prefix.
             h.root.WriteFile(
                 "home/.config/heroic/gog_store/installed.json",
                 "{\"installed\": [{\"appName\": \"1422286819\", \"install_path\": \"" +
                     h.At(game) +
                     "\", \"platform\": \"windows\", \"executable\": \"JK.EXE\", "
                     "\"is_dlc\": false, \"version\": \"1.0\"}]}");
             h.root.WriteFile("home/.config/heroic/GamesConfig/1422286819.json",
                              "{\"1422286819\": {\"winePrefix\": \"" +
                                  h.At("home/Games/Heroic/Prefixes/jk") +
                                  "\", \"wineVersion\": {}}}");
             return std::vector<std::string>{"JK\theroic\toriginal\t" + jk + "\t" +
                                             h.At("home/Games/Heroic/Prefixes/jk/pfx")};
         }},
        {"Lutris: the program its game file names, in its prefix (found there once only)",
         [](Home& h) {
             const std::string prefix = "home/Games/jedi-knight";
             const std::string mots = WriteGameFolder(
                 h.root,
                 prefix + "/drive_c/GOG Games/Star Wars Jedi Knight - Mysteries of the Sith",
                 GameKind::MotS, "JKM.EXE");
             // The game file names both the program and its prefix. The broken file next to it
             // produces no problem, since none is expected.
             h.root.WriteFile("home/.config/lutris/games/star-wars-mots-1700000000.yml",
                              "game:\n  exe: " + mots + "\n  prefix: " + h.At(prefix) +
                                  "\nname: 'Star Wars: Mysteries of the Sith'\nrunner: wine\n");
             h.root.WriteFile("home/.config/lutris/games/broken.yml", "game: [\n\t:");
             // A single line, though the program lies inside a prefix under the home's Games
             // folder.
             return std::vector<std::string>{"MotS\tlutris\toriginal\t" + mots + "\t" +
                                             h.At(prefix)};
         }},
        {"OpenJKDF2 on PATH with its data folder, and beside a game",
         [](Home& h) {
             const std::string program = h.root.WriteFile("bin/openjkdf2", "\x7f"
                                                                           "ELF");
             support::WriteGameResources(h.root, "home/.local/share/OpenJKDF2/openjkmots",
                                         GameKind::MotS);
             h.places.OpenJkdf2OnPath = {program};
             // The Jedi Knight data folder does not exist; only the second Mysteries of the Sith
             // candidate holds resources. The program on PATH is therefore listed for Mysteries of
             // the Sith alone.
             h.places.OpenJkdf2Data[GameIndex(GameKind::JK)] = {
                 h.At("home/.local/share/OpenJKDF2/openjkdf2")};
             h.places.OpenJkdf2Data[GameIndex(GameKind::MotS)] = {
                 h.At("home/.local/share/openjkmots"),
                 h.At("home/.local/share/OpenJKDF2/openjkmots")};
             const std::string jk =
                 WriteGameFolder(h.root, "home/.wine/drive_c/GOG Games/JK", GameKind::JK, "JK.EXE");
             // An openjkdf2-64 file beside the Wine install is listed as a second Jedi Knight
             // install under OpenJKDF2.
             const std::string beside =
                 h.root.WriteFile("home/.wine/drive_c/GOG Games/JK/openjkdf2-64", "x");
             return std::vector<std::string>{
                 "JK\twine\toriginal\t" + jk + "\t" + h.At("home/.wine"),
                 "JK\topenjkdf2\topenjkdf2\t" + beside, "MotS\topenjkdf2\topenjkdf2\t" + program};
         }},
        {"nothing installed", [](Home&) { return std::vector<std::string>{}; }},
    };
    for (const Case& c : cases) {
        // A fresh home for every case, so nothing one case writes is seen by another.
        Home home;
        const std::vector<std::string> expected = c.build(home);
        // Only the places the case filled in are searched.
        const InstallSearch found = FindGameInstalls(home.places);
        EXPECT_EQ(Lines(found), expected) << c.name;
        for (const std::string& word : c.problemsMention) {
            ASSERT_EQ(found.Problems.size(), 1u) << c.name;
            EXPECT_NE(found.Problems[0].find(word), std::string::npos) << found.Problems[0];
        }
        if (c.problemsMention.empty()) {
            EXPECT_EQ(found.Problems, std::vector<std::string>{}) << c.name;
        }
    }
}

TEST(InstallSearch, SteamManifestCannotLeadOutOfItsLibrary) {
    TempDir root;
    WriteGameFolder(root, "elsewhere/JK", GameKind::JK, "JediKnight.exe");
    // The doubled backslashes put "..\\..\\elsewhere\\JK" in the manifest, pointing out of the
    // library to a real game folder.
    root.WriteFile("lib/steamapps/appmanifest_32380.acf",
                   "\"AppState\" { \"installdir\" \"..\\\\..\\\\elsewhere\\\\JK\" }");
    // The .keep file makes steamapps/common exist, so only the install name stands in the way.
    root.WriteFile("lib/steamapps/common/.keep", "");
    InstallSearchPlaces places;
    places.SteamFolders = {root.Join("lib")};
    const InstallSearch found = FindGameInstalls(places);
    // The game folder outside the library is not reported; the only trace is one problem.
    EXPECT_TRUE(found.Installs.empty());
    ASSERT_EQ(found.Problems.size(), 1u);
    EXPECT_NE(found.Problems[0].find("not a plain name"), std::string::npos) << found.Problems[0];
}

TEST(InstallSearch, WinePrefixOfAPath) {
    // The prefix ends just before drive_c, in any letter case; a path without drive_c has no
    // prefix and gives an empty string.
    EXPECT_EQ(WinePrefixOf("/home/p/.wine/drive_c/GOG Games/JK/JK.EXE"), "/home/p/.wine");
    EXPECT_EQ(WinePrefixOf("/home/p/Games/pfx/DRIVE_C/x.exe"), "/home/p/Games/pfx");
    EXPECT_EQ(WinePrefixOf("/games/jk/JK.EXE"), "");
}

} // namespace
} // namespace gobshelf
