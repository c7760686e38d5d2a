/*
 * Computes the details window's control rectangles from its size, the PlayOneLevel button's state,
 * and where the text viewer's labels sit. LayOutDetailsWindow copies the designed rectangles and
 * changes only some of their edges through a ControlPlacer over that copy. Each control placed
 * from another one is set after that one. The other two functions derive their results from their
 * arguments alone.
 */
#include "details/DetailsWindowLayout.h"

#include "text/Text.h"

#include <algorithm>

namespace gobshelf {

DetailsWindowRects LayOutDetailsWindow(double W, double H, const DetailsWindowRects& designed) {
    using enum DetailsControl;
    DetailsWindowRects rects = designed;
    ControlPlacer<DetailsControl, kDetailsControlCount> p{rects};

    p.Width(GOBNameLabel, W - 32);
    p.Width(EpisodeNameLabel, W - 32);

    p.Width(EpisodeLevelsList, W / 2 - 8);
    // The list reaches down to 64 above the window's outer height: H 600 and a top of 100 give a
    // height of 436.
    p.Height(EpisodeLevelsList, H - p[EpisodeLevelsList].Top - 64);

    p.Width(LevelsInEpisode, p[EpisodeLevelsList].Width);
    p.Width(ModMaybe, p[EpisodeLevelsList].Width);
    p.Width(RaiseThingLimit, p[EpisodeLevelsList].Width);

    // These widths and tops are read back from the list, so the list is sized first.
    p.Top(RaiseThingLimit, Bottom(p[EpisodeLevelsList]));

    p.Top(ModSelected, Bottom(p[RaiseThingLimit]));
    p.Width(ModSelected, W - 32);

    // The right column starts 16 to the right of the list.
    p.Left(CogstringsUNI, Right(p[EpisodeLevelsList]) + 16);
    p.Width(CogstringsUNI, W / 2 - 32);
    // NWalkplayers and the play buttons are stacked below this control's bottom, inside the 128 it
    // leaves.
    p.Height(CogstringsUNI, H - p[CogstringsUNI].Top - 128);

    p.Left(LevelTextsLabel, p[CogstringsUNI].Left);
    p.Width(LevelTextsLabel, p[CogstringsUNI].Width);

    p.Left(NWalkplayers, p[CogstringsUNI].Left);
    p.Top(NWalkplayers, Bottom(p[CogstringsUNI]));
    p.Width(NWalkplayers, p[CogstringsUNI].Width);

    p.Left(PlayAllMod, p[NWalkplayers].Left);
    p.Top(PlayAllMod, Bottom(p[NWalkplayers]));

    // PlayOneLevel sits 8 to the right of PlayAllMod, on the same top.
    p.Left(PlayOneLevel, Right(p[PlayAllMod]) + 8);
    p.Top(PlayOneLevel, p[PlayAllMod].Top);
    return rects;
}

PlayOneLevelState PlayOneLevelStateOf(std::int32_t walkplayers,
                                      std::string_view selectedLevelFile) {
    // A count of zero or less gives the default state: disabled, with no tooltip.
    if (walkplayers <= 0) return {};
    return {true, "Play " + std::string(text::TrimBlanks(selectedLevelFile)) + " on its own."};
}

std::vector<StackedLabel> StackLevelTexts(const std::vector<std::int32_t>& heights,
                                          const std::vector<std::int32_t>& tops, int position) {
    std::vector<StackedLabel> out(heights.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = {true, k < tops.size() ? tops[k] : 0};
    // A negative position counts as 0; a position at or past the label count hides every label.
    if (position < 0) position = 0;
    const auto p = static_cast<std::size_t>(position);
    for (std::size_t k = 0; k <= p && k < out.size(); ++k)
        out[k].Visible = false;
    // Labels before position keep their tops while hidden, and the label at position is shown
    // again at 0. With heights 20, 30, 40 and position 1: label 0 is hidden, label 1 sits at 0 and
    // label 2 at 30.
    if (p < out.size()) out[p] = {true, 0};
    for (std::size_t k = p + 1; k < out.size(); ++k)
        out[k] = {true, out[k - 1].Top + heights[k - 1]};
    return out;
}

} // namespace gobshelf
