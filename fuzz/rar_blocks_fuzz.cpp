// The block walker that adding to an existing archive relies on, and the plan it makes from
// what it walked: neither may read outside the input, loop without end, or plan a copy of
// bytes that are not there.
#include "rar/ByteSource.h"
#include "rar/Failure.h"
#include "rar/RarLayout.h"
#include "rar/UpdatePlan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gobshelf::rar;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const MemorySource source(bytes);
    const WalkResult walk = WalkArchive(source);
    const RarLayout& layout = walk.Layout;

    Check(walk.GoodUntil <= size);
    for (const RarBlock& b : layout.Blocks) {
        Check(b.Start <= b.DataStart && b.DataStart <= b.End && b.End <= size);
        if (b.Kind == BlockKind::File)
            Check(b.FileIndex >= 0 && static_cast<std::size_t>(b.FileIndex) < layout.Files.size());
    }
    for (const RarFileEntry& f : layout.Files)
        Check(f.BlockIndex >= 0 && static_cast<std::size_t>(f.BlockIndex) < layout.Blocks.size());

    try {
        CheckUpdatable(walk, "fuzz.rar");
        std::vector<std::string> drop;
        if (!layout.Files.empty()) drop.push_back(layout.Files.front().Name);
        const UpdatePlan plan = PlanUpdate(layout, source, drop);
        for (const Piece& p : plan.Pieces)
            if (p.IsCopy) Check(p.From <= p.To && p.To <= size);
    } catch (const Failure&) {
        // Refused as an archive that cannot be changed safely: that is a fine answer.
    }
    return 0;
}
