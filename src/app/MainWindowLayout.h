// Where the main window's controls go for a given window size. The window has no layout of its
// own: whenever its size changes it places every control again from the window's outer size and
// the sizes the design gives the controls.
#pragma once

#include "core/ControlRect.h"

#include <array>
#include <cstddef>

namespace gobshelf {

// The controls the layout places, in the order of MainWindowRects.
enum class MainControl {
    PathJK,
    BrowseJK,
    PathMotS,
    BrowseMotS,
    PathLevels,
    BrowseLevels,
    StoredPackagesLabel,
    PackageFilter,
    PackageList,
    LaunchMotS,
    LaunchJK,
    LevelDetails,
    RefreshLists,
    ExtractLevel,
    RemoveLevel,
    EpisodeList,
    InstalledEpisodesLabel,
    EpMax,
    Notes,
    FindGames,
    ModSets,
    ModSetLine,
};
inline constexpr std::size_t kMainControlCount = 22;
static_assert(static_cast<std::size_t>(MainControl::ModSetLine) + 1 == kMainControlCount);

using MainWindowRects = std::array<ControlRect, kMainControlCount>;

// The rectangles for a window of outer width and height W and H, starting from the designed
// ones: what the layout does not set keeps its designed value. A width or height that would
// come out negative is 0.
MainWindowRects LayOutMainWindow(double W, double H, const MainWindowRects& designed);

} // namespace gobshelf
