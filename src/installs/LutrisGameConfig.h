// The YAML file Lutris keeps for each game it installed (~/.config/lutris/games/<slug>-<n>.yml):
// only the few scalars that say what the game is and how it starts are read, not YAML at large.
#pragma once

#include <string>
#include <string_view>

namespace gobshelf {

struct LutrisGameConfig {
    std::string Name, Runner, Slug;            // top level: name, runner, game_slug
    std::string Exe, Prefix, WorkingDir, Args; // under game: exe, prefix, working_dir, args
};

// Scalars may be plain, single- or double-quoted, and may go on over more deeply indented lines
// (Lutris's writer folds long ones), which join as YAML folds them. A key without a value, with
// null or with anything else (a block, a list, a flow collection) stays empty, as does a
// missing one; a line indented with a tab is passed over. When a key comes twice the last one
// counts. Never throws for what the text holds.
LutrisGameConfig ReadLutrisGameConfig(std::string_view text);

} // namespace gobshelf
