// What the details window shows for one chosen level, computed from the package's bytes: the
// level's texts from misc\cogstrings.uni, its player starts, its declared thing capacity and the
// offer to raise that capacity.
#pragma once

#include "core/AppState.h"
#include "core/ProgressDisplay.h" // Rgb

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// One text line of a level, shown as one label.
struct LevelText {
    std::string Caption;     // a heading's caption has lost its leading "^"
    bool Heading = false;    // the text began with "^"
    std::int32_t Height = 0; // pixels: the caption's length plus the number it begins with
    bool operator==(const LevelText&) const = default;
};

// How a text label is drawn.
struct LevelTextStyle {
    std::string_view FontFace;
    int Points = 0;
    Rgb Colour;
};
LevelTextStyle StyleOfLevelText(bool heading);

// The texts of levelFile among the strings that lie at [offset, offset + length) of the
// package, in file order: trimmed lines holding at least four double quotes whose text between
// the first quote and the last "_text_" (which must not start the line) is the level file's name
// without ".jkl", in any case. The caption is the text between the third and fourth quote.
std::vector<LevelText> LevelTexts(std::string_view package, std::int64_t offset,
                                  std::int64_t length, std::string_view levelFile);

// The height of a text label for a caption: its length plus the number it begins with (blanks,
// a sign, digits and a decimal fraction; 0 when there is none), rounded, never below 0.
std::int32_t TextHeight(std::string_view caption);

struct LevelCounts {
    std::int32_t WorldThings = 0; // from the level's "World things" line; 0 without one
    std::int32_t Walkplayers = 0; // player starts counted after that line
    bool operator==(const LevelCounts&) const = default;
};

// Reads the level file at [offset, offset + length) of the package line by line. A line holding
// "type=player" declares a template whose name (before the first tab, or else the first blank)
// becomes the pattern blank + name + blank; a line beginning "World things" sets the capacity;
// once the capacity is above 0, each line adds one for every pattern it contains (any case).
LevelCounts CountLevel(std::string_view package, std::int64_t offset, std::int64_t length);

// "Walkplayers: " and the count; dark red below 1 or above 32, black otherwise.
std::string WalkplayersCaption(std::int32_t walkplayers);
Rgb WalkplayersColour(std::int32_t walkplayers);

// The offer of the thing-limit box: with the standard limit a capacity below 600 may go to
// 640; where the game supports the raised limit, a capacity below 16000 may go to 16000.
struct ThingLimitOffer {
    bool Enabled = false;
    std::int32_t Limit = 0; // 640 or 16000 while enabled, 0 otherwise
    std::string Tooltip;    // empty while disabled
    bool operator==(const ThingLimitOffer&) const = default;
};
ThingLimitOffer OfferThingLimit(std::int32_t worldThings, bool raisedLimit);

struct LevelInspection {
    std::vector<LevelText> Texts;
    LevelCounts Counts;
    ThingLimitOffer Offer;
};
// The whole inspection of one row of the level table.
LevelInspection InspectLevel(std::string_view package, const LevelRow& row,
                             std::int32_t cogStringsOffset, std::int32_t cogStringsLength,
                             bool raisedLimit);

} // namespace gobshelf
