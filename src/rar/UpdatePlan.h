// What adding to an existing archive keeps of it: the byte ranges copied unchanged, the few
// headers rewritten, and whether the archive must be rebuilt instead.
#pragma once

#include "rar/ByteSource.h"
#include "rar/RarLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gobshelf::rar {

struct Piece {
    // Copy [From, To) of the old archive, or write Bytes when IsCopy is false.
    bool IsCopy = true;
    std::uint64_t From = 0, To = 0;
    std::string Bytes;
};

struct UpdatePlan {
    std::vector<Piece> Pieces; // the old archive up to (without) its end block
    // An entry that stays was compressed against one that goes (a solid archive): the kept
    // bytes alone would not extract, so every entry has to be stored anew.
    bool NeedsRebuild = false;
};

// Whether two stored names are the same entry: '/' and '\' alike, ASCII letters without
// regard to case, as the games' own system sees file names.
bool SameEntryName(std::string_view a, std::string_view b);

// Refuses, with a Failure naming archiveName, what cannot be added to safely: damaged,
// encrypted, locked and multi-volume archives.
void CheckUpdatable(const WalkResult& walk, const std::string& archiveName);

// Keeps every block except: file entries named in dropNames with their child blocks, the
// quick-open and recovery records (they would describe the old archive) and RAR 4
// authenticity blocks; the main header loses the flags and locator that refer to them.
UpdatePlan PlanUpdate(const RarLayout& layout, const ByteSource& source,
                      const std::vector<std::string>& dropNames);

} // namespace gobshelf::rar
