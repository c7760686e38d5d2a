/*
 * Writes fake game installs into a TempDir. WriteGameFolder lays down a program made by
 * FakePeProgram and, when asked, the game's resource container. WriteSteamGame adds an appmanifest
 * naming installDir and puts the game folder under steamapps/common of the library.
 * LibraryFoldersVdf and OldLibraryFoldersVdf only build text, passing each path through Escaped so
 * backslashes and quotes survive the VDF quoting.
 */
#include "support/GameInstalls.h"

#include "installs/GameFiles.h"

namespace gobshelf::support {

namespace {

// Puts a backslash before each backslash and double quote, so C:\Games becomes C:\\Games inside
// the VDF's quotes; every other byte passes unchanged.
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Always joins with a forward slash; the result stays relative and is resolved against the TempDir
// by WriteFile.
std::string Joined(std::string_view folder, std::string_view name) {
    return std::string(folder) + "/" + std::string(name);
}

} // namespace

std::string FakePeProgram() {
    // The bytes are 512 zeros with "MZ" at 0, the value 0x40 at 0x3C giving where the PE signature
    // sits, and "PE\0\0" at 0x40; the length-4 string constructor keeps the two NULs that a C
    // string would drop.
    std::string bytes(512, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    return bytes;
}

void WriteGameResources(const TempDir& root, std::string_view folder, GameKind game) {
    root.WriteFile(
        Joined(folder, game == GameKind::JK ? "Resource/Res2.gob" : "Resource/Jkmres.goo"), "GOB ");
}

std::string WriteGameFolder(const TempDir& root, std::string_view folder, GameKind game,
                            std::string_view program, bool resources) {
    if (resources) WriteGameResources(root, folder, game);
    return root.WriteFile(Joined(folder, program), FakePeProgram());
}

std::string WriteSteamGame(const TempDir& root, std::string_view library, GameKind game,
                           std::string_view installDir, std::string_view program) {
    // The manifest's file name and its appid both come from SteamAppId(game), so the two always
    // agree.
    const std::string appId(SteamAppId(game));
    root.WriteFile(Joined(library, "steamapps/appmanifest_" + appId + ".acf"),
                   "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId +
                       "\"\n\t\"name\"\t\t\"Star Wars Jedi Knight\"\n\t\"installdir\"\t\t\"" +
                       std::string(installDir) + "\"\n}\n");
    // The game folder is library/steamapps/common/installDir, the same installDir the manifest
    // names; resources are written there by WriteGameFolder's default argument.
    return WriteGameFolder(root, Joined(library, "steamapps/common/" + std::string(installDir)),
                           game, program);
}

std::string LibraryFoldersVdf(const std::vector<std::string>& libraries) {
    std::string out = "\"libraryfolders\"\n{\n";
    // Blocks are numbered from 0 in the order of libraries; each carries fixed label, contentid,
    // totalsize and apps values beside its escaped path.
    for (std::size_t k = 0; k < libraries.size(); ++k)
        out +=
            "\t\"" + std::to_string(k) + "\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(libraries[k]) +
            "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4242\"\n\t\t\"totalsize\"\t\t\"0\"\n"
            "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"12345\"\n\t\t}\n\t}\n";
    return out + "}\n";
}

std::string OldLibraryFoldersVdf(const std::vector<std::string>& libraries) {
    std::string out = "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1600000000\"\n"
                      "\t\"ContentStatsID\"\t\t\"-1234\"\n";
    // The older layout numbers its keys from 1, not 0, after two fixed header keys, and each value
    // is the escaped path itself.
    for (std::size_t k = 0; k < libraries.size(); ++k)
        out += "\t\"" + std::to_string(k + 1) + "\"\t\t\"" + Escaped(libraries[k]) + "\"\n";
    return out + "}\n";
}

} // namespace gobshelf::support
