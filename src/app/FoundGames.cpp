/*
 * Turns an install search into game paths and text for the player. FirstInstallPerGame keeps the
 * earliest install of each game, and UseFoundInstalls writes those into the two executable paths.
 * FillGamesOnFirstStart runs the search, uses the results without replacing anything, and paints a
 * caption built with DescribeInstall.
 */
#include "app/FoundGames.h"

#include "launch/GameLaunch.h"

namespace gobshelf {

namespace {

std::string_view SourceTitle(InstallSource source) {
    switch (source) {
    case InstallSource::Steam:
        return "Steam";
    case InstallSource::Gog:
        return "GOG";
    case InstallSource::Heroic:
        return "Heroic";
    case InstallSource::Lutris:
        return "Lutris";
    case InstallSource::Wine:
        return "a Wine prefix";
    case InstallSource::Folder:
        return "a usual folder";
    case InstallSource::OpenJkdf2:
        return "OpenJKDF2";
    }
    // Reached only for a value outside the listed cases, since the switch has no default.
    return "a folder";
}

std::string& PathOf(ShellState& shell, GameKind game) {
    return game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
}

} // namespace

std::array<std::optional<GameInstall>, 2> FirstInstallPerGame(const InstallSearch& search) {
    std::array<std::optional<GameInstall>, 2> first;
    // The empty-slot test keeps the first install; later ones for the same game are ignored.
    for (const GameInstall& install : search.Installs)
        if (!first[GameIndex(install.Game)]) first[GameIndex(install.Game)] = install;
    return first;
}

std::array<std::optional<GameInstall>, 2>
UseFoundInstalls(ShellState& shell, const InstallSearch& search, bool replace) {
    std::array<std::optional<GameInstall>, 2> used;
    const auto first = FirstInstallPerGame(search);
    for (GameKind game : kAllGames) {
        const auto& install = first[GameIndex(game)];
        std::string& path = PathOf(shell, game);
        // When this skips a game, neither its path nor its entry in used changes.
        if (!install || (!path.empty() && !replace)) continue;
        path = install->Executable;
        used[GameIndex(game)] = install;
    }
    return used;
}

std::string DescribeInstall(const GameInstall& install) {
    std::string out(GameTitle(install.Game));
    out += install.Engine == GameEngine::OpenJkdf2 ? " under OpenJKDF2" : "";
    out += " (";
    out += SourceTitle(install.Source);
    out += ")";
    return out;
}

void FillGamesOnFirstStart(AppState& state, Host& host, const InstallSearchPlaces& places) {
    host.PaintProgress(state.ProgressBase, 0, 96, 160, "Looking for the games...");
    const InstallSearch search = FindGameInstalls(places);
    const auto used = UseFoundInstalls(state, search, false);
    std::string caption;
    // Joins the used installs in game order: with both, "Found <one> and <other>"; with neither,
    // the caption stays empty and nothing more is painted.
    for (const auto& install : used)
        if (install) caption += (caption.empty() ? "Found " : " and ") + DescribeInstall(*install);
    if (!caption.empty()) host.PaintProgress(state.ProgressBase, 0, 160, 96, caption);
}

} // namespace gobshelf
