/*
 * Finds where a game's files lie for the program set for it. GameDataFolder takes the program's
 * own folder. Only for an OpenJKDF2 program whose folder lacks the game's Resource container does
 * it try OpenJkdf2DataFolders in order, checking each with HasGameResources.
 */
#include "core/GameFolder.h"

#include "platform/Environment.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf {

std::string GameFolderOf(const std::string& exePath) {
    // Only Windows takes a backslash as a separator; elsewhere a backslash is part of a name.
    const std::string separators = platform::Separator() == '/' ? "/" : "/\\";
    const std::size_t last = exePath.find_last_of(separators);
    if (last == std::string::npos) return {};
    // A program at the root keeps the separator: "/jk.exe" gives "/", not an empty folder, while
    // "/games/jk/jk.exe" gives "/games/jk".
    return last == 0 ? exePath.substr(0, 1) : exePath.substr(0, last);
}

bool IsOpenJkdf2ProgramName(std::string_view fileName) {
    // The length check keeps a name that is only ".exe" whole; "OPENJKDF2-64.EXE" becomes
    // "OPENJKDF2-64" and matches.
    if (fileName.size() > 4 && text::IEquals(fileName.substr(fileName.size() - 4), ".exe"))
        fileName.remove_suffix(4);
    return text::IEquals(fileName, "openjkdf2") || text::IEquals(fileName, "openjkdf2-64");
}

bool HasGameResources(const std::string& folder, GameKind game) {
    if (folder.empty()) return false;
    const auto resource = platform::FindChildNoCase(folder, "Resource");
    if (!resource || !platform::FolderExists(*resource)) return false;
    const auto container =
        platform::FindChildNoCase(*resource, game == GameKind::JK ? "Res2.gob" : "Jkmres.goo");
    return container && platform::FileExists(*container);
}

std::vector<std::string> OpenJkdf2DataFolders(GameKind game) {
    const bool jk = game == GameKind::JK;
    const std::string own = jk ? "openjkdf2" : "openjkmots";
    std::vector<std::string> folders;
    if (auto root = platform::EnvironmentValue(jk ? "OPENJKDF2_ROOT" : "OPENJKMOTS_ROOT")) {
        std::string value = *root;
        // The engine reads a leading ~ as the home folder.
        if (value.front() == '~') value = platform::HomeFolder() + value.substr(1);
        folders.push_back(value);
    }
#ifdef _WIN32
    if (auto appData = platform::EnvironmentValue("APPDATA")) {
        folders.push_back(platform::JoinPath(platform::JoinPath(*appData, "Local"), own));
        folders.push_back(platform::JoinPath(platform::JoinPath(*appData, "OpenJKDF2"), own));
    }
#else
    std::string data;
    // XDG_DATA_HOME wins over the home folder's .local/share; with neither, no user data folder is
    // tried.
    if (auto xdg = platform::EnvironmentValue("XDG_DATA_HOME"))
        data = *xdg;
    else if (const std::string home = platform::HomeFolder(); !home.empty())
        data = platform::JoinPath(home, ".local/share");
    if (!data.empty()) {
        // An older folder of its own first, then the one it makes today.
        folders.push_back(platform::JoinPath(data, own));
        folders.push_back(platform::JoinPath(platform::JoinPath(data, "OpenJKDF2"), own));
    }
#endif
    return folders;
}

std::string GameDataFolder(const std::string& exePath, GameKind game) {
    std::string own = GameFolderOf(exePath);
    // Any other program, or an OpenJKDF2 whose own folder has the resources, uses its own folder.
    if (!IsOpenJkdf2ProgramName(text::LastNamePart(exePath)) || HasGameResources(own, game))
        return own;
    for (const std::string& folder : OpenJkdf2DataFolders(game))
        if (HasGameResources(folder, game)) return folder;
    // When no data folder has them, the program's own folder is returned anyway; it is empty for a
    // bare file name.
    return own;
}

} // namespace gobshelf
