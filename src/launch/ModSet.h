// Several mods for one run of a game, in the player's order: where two of them bring a
// resource of the same name (compared without letter case, '\' and '/' alike), the game gets
// the first one's copy. The engine reads the mod folder's loose files before the containers in
// it, and those before the episode's own container: so every mod's containers go into the mod
// folder under names of their own, and for each name two of them share, the winner's copy is
// written there as a loose file.
#pragma once

#include "core/AppState.h"
#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// The name a resource is compared by: a-z in lower case, '/' read as '\'.
std::string ResourceKey(std::string_view name);

// What one mod (or the installed episode played with them) brings: the names of the entries in
// its containers, as stored.
struct ResourceSource {
    std::string Label; // the archive name as list prints it, or "episode:FILE"
    std::vector<std::string> Names;
};

struct ResourceOverlap {
    std::string Name;                // as the winner stores it
    std::string Winner;              // the label of the copy the game uses
    std::vector<std::string> Others; // the others that have it, in priority order
};

// Every name two or more sources bring, by key; sources in priority order (the first wins).
std::vector<ResourceOverlap> FindOverlaps(const std::vector<ResourceSource>& sources);

// The names inside the containers a stored mod's archive holds, read in process. Nothing, with
// problem set, when the archive cannot be read.
std::optional<ResourceSource> StoredModResources(const ShellState& shell, GameKind game,
                                                 const PackageEntry& entry, std::string& problem);
// The names inside a container file (an installed episode's package).
std::optional<ResourceSource> ContainerResources(const std::string& path, std::string label,
                                                 std::string& problem);

// Puts the mods of the catalogue rows (first wins) into ModFolder, which must exist: their
// containers as "1-NAME", "2-NAME"..., and the winner's copy of each name two of them (or a
// mod and lowest, a container lying in the mod folder already, such as the episode played)
// share, as a loose file. False, with problem in the player's words, when a mod cannot be read
// or a file not written.
bool PrepareModSet(const AppState& state, GameKind game, const std::vector<int>& rows,
                   const std::string& lowest, std::string& problem);

} // namespace gobshelf
