// Where the details window's controls go for a given window size, the state of its
// PlayOneLevel button, and how the text viewer stacks its labels. The window has no layout of
// its own: whenever its size changes it places the controls again from the window's outer size
// and the sizes the design gives them.
#pragma once

#include "core/AppState.h"
#include "core/ControlRect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// The controls the layout places, in the order of DetailsWindowRects.
enum class DetailsControl {
    GOBNameLabel,
    EpisodeNameLabel,
    EpisodeLevelsList,
    LevelsInEpisode,
    ModMaybe,
    RaiseThingLimit,
    ModSelected,
    CogstringsUNI,
    LevelTextsLabel,
    NWalkplayers,
    PlayAllMod,
    PlayOneLevel,
};
inline constexpr std::size_t kDetailsControlCount = 12;
static_assert(static_cast<std::size_t>(DetailsControl::PlayOneLevel) + 1 == kDetailsControlCount);

using DetailsWindowRects = std::array<ControlRect, kDetailsControlCount>;

// The rectangles for a window of outer width W and height H, from the designed ones: what the
// layout does not set keeps its designed value. Sizes that would come out negative are 0.
DetailsWindowRects LayOutDetailsWindow(double W, double H, const DetailsWindowRects& designed);

// PlayOneLevel follows the player-start count of the level last inspected (the one the
// NWalkplayers caption shows): enabled, with "Play LEVELFILE on its own." as its tooltip, while
// that count is above 0; disabled without tooltip otherwise.
struct PlayOneLevelState {
    bool Enabled = false;
    std::string ToolTip;
    bool operator==(const PlayOneLevelState&) const = default;
};
PlayOneLevelState PlayOneLevelStateOf(std::int32_t walkplayers, std::string_view selectedLevelFile);

// Where a text label of the viewer goes when the scroll position is the number of the first
// label shown.
struct StackedLabel {
    bool Visible = false;
    std::int32_t Top = 0;
    bool operator==(const StackedLabel&) const = default;
};
// The labels before position are hidden; label position sits at the top and every later one
// directly below the one before it. tops holds the labels' current tops (kept for hidden ones).
std::vector<StackedLabel> StackLevelTexts(const std::vector<std::int32_t>& heights,
                                          const std::vector<std::int32_t>& tops, int position);

} // namespace gobshelf
