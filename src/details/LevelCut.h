// What playing one level on its own writes: the level file cut out of the package, its thing
// capacity raised on request, and an episode file that holds just that level.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

// The state of the thing-limit box and the game's limit when the level is cut out.
struct ThingLimitChoice {
    bool BoxEnabled = false;
    bool BoxTicked = false;
    bool RaisedLimit = false; // the game's executable supports the raised limit
};

// The level file at [offset, offset + length) of the package, copied line by line, each line
// ended with CR LF. While the box is enabled and ticked, every line that begins (at its first
// character, any case) with "world things" becomes "World things 640", or "World things 16000"
// for a game with the raised limit. A location outside the package gives nothing.
// afterLine, when given, is called after each line whose break ends at a package position that
// is a multiple of 100, with that position and the line's length: where progress is shown.
std::string
CutLevel(std::string_view package, std::int64_t offset, std::int64_t length,
         const ThingLimitChoice& choice,
         const std::function<void(std::int64_t position, std::size_t lineLength)>& afterLine = {});

// The file name the cut level is written under (and the one-level episode names): the level
// file without surrounding blanks, reduced to a plain name. None when nothing usable is left.
std::optional<std::string> LevelCutFileName(std::string_view levelFile);

// The nine-line episode file for one level, CR LF line ends:
//   "NAME", "", "TYPE 9", "", "SEQ 1", "", "10: 0 1 LEVEL FILE 0 0 -1 -1", "", "end"
// with the episode name and the level file without their surrounding blanks.
std::string OneLevelEpisodeFile(std::string_view episodeName, std::string_view levelFile);

} // namespace gobshelf
