#include "app/MainWindowLayout.h"

#include <algorithm>

namespace gobshelf {

MainWindowRects LayOutMainWindow(double W, double H, const MainWindowRects& designed) {
    using enum MainControl;
    MainWindowRects rects = designed;
    ControlPlacer<MainControl, kMainControlCount> p{rects};

    p.Left(PathJK, 8);
    p.Top(PathJK, 8);
    p.Width(PathJK, W / 2 - p[BrowseJK].Width - 16);

    p.Left(BrowseJK, Right(p[PathJK]));
    p.Top(BrowseJK, p[PathJK].Top);

    p.Left(PathMotS, Right(p[BrowseJK]) + 2);
    p.Top(PathMotS, p[PathJK].Top);
    p.Width(PathMotS, p[PathJK].Width);

    p.Left(BrowseMotS, Right(p[PathMotS]));
    p.Top(BrowseMotS, p[PathMotS].Top);

    p.Left(PathLevels, p[PathMotS].Left);
    p.Top(PathLevels, Bottom(p[PathMotS]) + 2);
    p.Width(PathLevels, p[PathMotS].Width);

    p.Left(BrowseLevels, Right(p[PathLevels]));
    p.Top(BrowseLevels, p[PathLevels].Top);

    p.Left(StoredPackagesLabel, p[PathJK].Left);
    p.Top(StoredPackagesLabel, Bottom(p[PathJK]));

    p.Left(PackageList, p[StoredPackagesLabel].Left);
    p.Top(PackageList, Bottom(p[StoredPackagesLabel]));
    p.Width(PackageList, p[PathJK].Width + p[BrowseJK].Width);
    p.Height(PackageList, H - p[PackageList].Top - 64);

    // The filter shares the caption's row and ends where the tree ends.
    p.Left(PackageFilter, Right(p[StoredPackagesLabel]) + 4);
    p.Top(PackageFilter, p[StoredPackagesLabel].Top);
    p.Width(PackageFilter, Right(p[PackageList]) - p[PackageFilter].Left);
    p.Height(PackageFilter, p[StoredPackagesLabel].Height);

    p.Left(LaunchMotS, W - p[LaunchMotS].Width - 32);
    p.Top(LaunchMotS, H - p[LaunchMotS].Height - 64);

    p.Left(LaunchJK, p[LaunchMotS].Left);
    p.Top(LaunchJK, p[LaunchMotS].Top - p[LaunchJK].Height - 8);

    p.Left(LevelDetails, p[LaunchJK].Left - p[LevelDetails].Width - 8);
    p.Top(LevelDetails, p[LaunchJK].Top);

    p.Left(RefreshLists, Right(p[PackageList]) + 4);
    p.Top(RefreshLists, Bottom(p[PathLevels]) + 8);

    p.Left(ExtractLevel, p[RefreshLists].Left);
    p.Top(ExtractLevel, Bottom(p[RefreshLists]) + 8);

    p.Left(RemoveLevel, p[ExtractLevel].Left);
    p.Top(RemoveLevel, Bottom(p[ExtractLevel]) + 8);

    // Set apart from the buttons that move packages: it only shows what came with one.
    p.Left(Notes, p[RemoveLevel].Left);
    p.Top(Notes, Bottom(p[RemoveLevel]) + 20);

    // With the commands between the trees, below the path fields it fills.
    p.Left(FindGames, p[Notes].Left);
    p.Top(FindGames, Bottom(p[Notes]) + 8);

    // Where the mods are chosen to play together: with the commands, above the launch buttons
    // whose mods the line below them names.
    p.Left(ModSets, p[Notes].Left);
    p.Top(ModSets, Bottom(p[FindGames]) + 8);
    p.Left(ModSetLine, p[PackageList].Left);
    p.Top(ModSetLine, Bottom(p[LaunchMotS]) + 6);
    p.Width(ModSetLine, W - p[ModSetLine].Left - 32);

    p.Left(EpisodeList, Right(p[ExtractLevel]) + 4);
    p.Width(EpisodeList, W - p[EpisodeList].Left - 32);

    p.Left(InstalledEpisodesLabel, p[EpisodeList].Left);
    p.Top(InstalledEpisodesLabel, Bottom(p[PathLevels]) + 4);

    p.Left(EpMax, Right(p[EpisodeList]) - p[EpMax].Width);
    p.Top(EpMax, p[InstalledEpisodesLabel].Top);

    p.Top(EpisodeList, Bottom(p[InstalledEpisodesLabel]));
    p.Height(EpisodeList, p[LaunchJK].Top - p[EpisodeList].Top - 8);

    return rects;
}

} // namespace gobshelf
