/*
 * Turns a walked archive into the pieces an update writes. PlanUpdate goes through the blocks in
 * order, adding copied ranges through AddCopy and rewritten main headers through AddBytes, and
 * stops before the end block. SameEntryName decides which file entries go, and a flag carried from
 * one file block to the next makes child blocks share their entry's fate. CheckUpdatable is meant
 * to run first, since PlanUpdate relies on a complete, unencrypted layout whose file blocks hold
 * valid FileIndex values.
 */
#include "rar/UpdatePlan.h"

#include "rar/Failure.h"
#include "rar/HeaderCursor.h"
#include "rar/Rar4Walker.h"
#include "rar/Rar5Walker.h"
#include "rar/RarHeaders.h"
#include "rar/RarVint.h"

#include <algorithm>

namespace gobshelf::rar {

namespace {

// Adjacent copies merge, so [0, 7) followed by [7, 20) becomes the single piece [0, 20); an empty
// range adds nothing.
void AddCopy(UpdatePlan& plan, std::uint64_t from, std::uint64_t to) {
    if (from == to) return;
    if (!plan.Pieces.empty() && plan.Pieces.back().IsCopy && plan.Pieces.back().To == from) {
        plan.Pieces.back().To = to;
        return;
    }
    plan.Pieces.push_back(Piece{.IsCopy = true, .From = from, .To = to, .Bytes = {}});
}

void AddBytes(UpdatePlan& plan, std::string bytes) {
    plan.Pieces.push_back(Piece{.IsCopy = false, .Bytes = std::move(bytes)});
}

// A failed read throws a Failure with ExitOpen, so no plan is built from a partial header.
std::string ReadRange(const ByteSource& source, std::uint64_t from, std::uint64_t to) {
    std::string out(static_cast<std::size_t>(to - from), '\0');
    if (!source.ReadAt(from, out.data(), out.size()))
        throw Failure(ExitOpen, "the archive cannot be read");
    return out;
}

// The RAR 5 main header without the recovery flag and the quick-open locator, or nothing
// when it has neither (then it is kept as it is).
std::optional<std::string> RewriteRar5Main(std::string_view header) {
    // The cursor starts past the four CRC bytes that open every RAR 5 header, and the fields are
    // read in the header's order; any failure shows in Ok below.
    HeaderCursor h(header, 4);
    h.Vint(); // header size
    const std::uint64_t type = h.Vint();
    const std::uint64_t flags = h.Vint();
    const std::uint64_t extraSize = (flags & rar5::HasExtra) ? h.Vint() : 0;
    if (flags & rar5::HasData) h.Vint();
    const std::uint64_t archiveFlags = h.Vint();
    const std::uint64_t volumeNumber = (archiveFlags & rar5::ArchiveVolumeNumber) ? h.Vint() : 0;
    if (!h.Ok() || extraSize > h.Remaining())
        throw Failure(ExitFatal, "the main header is damaged");
    // The extra area is the header's last extraSize bytes. Each record in it is a size vint
    // followed by that many bytes, beginning with the record's type vint.
    HeaderCursor e(header.substr(header.size() - static_cast<std::size_t>(extraSize)));
    std::string keptExtra;
    bool droppedRecord = false;
    while (e.Remaining()) {
        const std::size_t recordStart = e.Pos();
        const std::uint64_t size = e.Vint();
        if (!e.Ok() || size == 0 || size > e.Remaining())
            throw Failure(ExitFatal, "the main header is damaged");
        const std::string_view record = e.Bytes(size);
        HeaderCursor r(record);
        // A locator record is skipped; every other record is copied raw, its size vint included.
        if (r.Vint() == rar5::ExtraLocator) {
            droppedRecord = true;
            continue;
        }
        keptExtra.append(
            header.substr(header.size() - static_cast<std::size_t>(extraSize) + recordStart,
                          e.Pos() - recordStart));
    }
    // With nothing to remove, the original header bytes and their CRC are kept untouched.
    if (!droppedRecord && !(archiveFlags & rar5::ArchiveRecovery)) return std::nullopt;
    std::string body;
    AppendVint(body, type);
    // The header is rebuilt with no data area, and with the extra flag set only when records
    // remain.
    AppendVint(body, (flags & ~(rar5::HasExtra | rar5::HasData)) |
                         (keptExtra.empty() ? 0 : rar5::HasExtra));
    if (!keptExtra.empty()) AppendVint(body, keptExtra.size());
    AppendVint(body, archiveFlags & ~rar5::ArchiveRecovery);
    if (archiveFlags & rar5::ArchiveVolumeNumber) AppendVint(body, volumeNumber);
    body += keptExtra;
    return Rar5Block(body);
}

// Quick-open and recovery service blocks go, as do unknown blocks whose flags allow them to be
// skipped.
bool DropsRar5Block(const RarBlock& block) {
    if (block.Kind == BlockKind::Service)
        return block.ServiceName == "QO" || block.ServiceName == "RR";
    return block.Kind == BlockKind::Other && (block.Flags & rar5::SkipIfUnknown);
}

bool DropsRar4Block(const RarBlock& block) {
    if (block.Kind == BlockKind::Service)
        return block.ServiceName == "RR" || block.ServiceName == "AV";
    return block.Kind == BlockKind::Other &&
           (block.Type == rar4::AvHead || block.Type == rar4::ProtectHead ||
            block.Type == rar4::SignHead);
}

} // namespace

// Names match only at equal length; byte by byte, a backslash counts as a slash and a to z count
// as A to Z, so "Data\A.gob" matches "data/a.GOB".
bool SameEntryName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '\\') x = '/';
        if (y == '\\') y = '/';
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

void CheckUpdatable(const WalkResult& walk, const std::string& archiveName) {
    const RarLayout& layout = walk.Layout;
    if (walk.Error == WalkError::NotRar)
        throw Failure(ExitFatal, archiveName + " is not a RAR archive");
    // This is tested before the walk errors, so an archive with encrypted headers is reported as
    // password-protected.
    if (layout.HeadersEncrypted)
        throw Failure(ExitPassword, archiveName + " is password-protected; it cannot be changed");
    if (walk.Error == WalkError::Unreadable) throw Failure(ExitOpen, "cannot read " + archiveName);
    if (walk.Error != WalkError::None)
        throw Failure(ExitFatal,
                      archiveName + " is damaged (" + walk.Detail + "); it was left unchanged");
    if (!layout.HasEnd)
        throw Failure(ExitFatal,
                      archiveName + " is damaged (it has no end marker); it was left unchanged");
    if (layout.Volume)
        throw Failure(
            ExitFatal,
            archiveName +
                " is part of a multi-volume archive; only single archives can be changed");
    if (layout.Locked) throw Failure(ExitFatal, archiveName + " is locked against changes");
}

UpdatePlan PlanUpdate(const RarLayout& layout, const ByteSource& source,
                      const std::vector<std::string>& dropNames) {
    UpdatePlan plan;
    const bool rar5 = layout.Format == RarFormat::Rar5;
    std::vector<bool> dropped(layout.Files.size(), false);
    bool inDroppedEntry = false;

    for (const RarBlock& block : layout.Blocks) {
        switch (block.Kind) {
        case BlockKind::Marker:
            // Copying from offset 0 keeps any self-extracting stub in front of the signature
            // together with the marker.
            AddCopy(plan, 0, block.End); // with a self-extracting stub, if any
            continue;
        case BlockKind::Main: {
            const std::string header = ReadRange(source, block.Start, block.DataStart);
            std::optional<std::string> rewritten;
            if (rar5) {
                rewritten = RewriteRar5Main(header);
            } else {
                const auto flags = static_cast<unsigned>(block.Flags);
                // A RAR 4 main header loses its recovery and authenticity flags; the header is
                // rebuilt only when one of them was set.
                const unsigned kept = flags & ~(rar4::MainRecovery | rar4::MainAuthenticity);
                if (kept != flags) rewritten = Rar4WithFlags(header, kept);
            }
            if (rewritten) {
                AddBytes(plan, std::move(*rewritten));
                // Only the header is replaced; the bytes after it, up to the block's end, are
                // copied as they were.
                AddCopy(plan, block.DataStart, block.End);
            } else {
                AddCopy(plan, block.Start, block.End);
            }
            continue;
        }
        case BlockKind::File: {
            const RarFileEntry& entry = layout.Files[static_cast<std::size_t>(block.FileIndex)];
            // Folders are never dropped. The flag stays as set here until the next file block, so
            // the child blocks of a dropped entry are skipped below.
            inDroppedEntry = !entry.IsFolder && std::any_of(dropNames.begin(), dropNames.end(),
                                                            [&](const std::string& n) {
                                                                return SameEntryName(n, entry.Name);
                                                            });
            dropped[static_cast<std::size_t>(block.FileIndex)] = inDroppedEntry;
            if (!inDroppedEntry) AddCopy(plan, block.Start, block.End);
            continue;
        }
        // The end block and everything after it are left out: this break leaves the switch, and
        // the break after the switch leaves the loop.
        case BlockKind::End:
            break;
        default:
            if (block.Child && inDroppedEntry) continue;
            if (rar5 ? DropsRar5Block(block) : DropsRar4Block(block)) continue;
            AddCopy(plan, block.Start, block.End);
            continue;
        }
        break;
    }

    // A kept entry that directly follows a dropped one and was compressed against it sets
    // NeedsRebuild. With A, B and C in a solid run and B dropped, C is kept but depends on B.
    for (std::size_t i = 1; i < layout.Files.size(); ++i)
        if (!dropped[i] && dropped[i - 1] && layout.Files[i].DependsOnPrevious)
            plan.NeedsRebuild = true;
    return plan;
}

} // namespace gobshelf::rar
