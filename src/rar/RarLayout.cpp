/*
 * Finds a RAR signature near the start of a source, records it as the first block and hands the
 * rest to the RAR 4 or RAR 5 walker, returning what that walker found. FindSignature scans in
 * overlapping windows, so a signature lying across a window boundary is still found. A missing
 * signature, or a failed read while searching, ends with NotRar.
 */
#include "rar/RarLayout.h"

#include "rar/Rar4Walker.h"
#include "rar/Rar5Walker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace gobshelf::rar {

namespace {

// The six bytes both formats share; the next one or two bytes choose the format.
constexpr std::array<unsigned char, 6> kSignatureStart = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07};

// The offset and format of the first RAR signature within the first kMaxStub bytes.
std::optional<std::pair<std::uint64_t, RarFormat>> FindSignature(const ByteSource& source) {
    // The signature may start anywhere before kMaxStub, and 8 more bytes allow a full RAR 5
    // signature there.
    const std::uint64_t limit = std::min<std::uint64_t>(source.Size(), kMaxStub + 8);
    constexpr std::size_t kWindow = 64u << 10;
    std::vector<unsigned char> buf;
    for (std::uint64_t at = 0; at + 7 <= limit;) {
        // Each read takes 8 bytes beyond the 64 KiB step, so consecutive windows overlap by 8.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWindow + 8, limit - at));
        buf.resize(n);
        if (!source.ReadAt(at, buf.data(), n)) return std::nullopt;
        for (std::size_t i = 0; i + 7 <= n; ++i) {
            if (std::memcmp(buf.data() + i, kSignatureStart.data(), kSignatureStart.size()) != 0)
                continue;
            // A zero seventh byte is the RAR 4 marker.
            if (buf[i + 6] == 0x00) return std::pair{at + i, RarFormat::Rar4};
            // A RAR 5 match needs its eighth byte inside the buffer.
            if (buf[i + 6] == 0x01 && i + 8 <= n && buf[i + 7] == 0x00)
                return std::pair{at + i, RarFormat::Rar5};
        }
        // A short read means the limit was reached.
        if (n < kWindow + 8) break;
        at += kWindow;
    }
    return std::nullopt;
}

} // namespace

// True if the headers are encrypted or any listed file is.
bool RarLayout::AnyEncrypted() const {
    if (HeadersEncrypted) return true;
    return std::any_of(Files.begin(), Files.end(),
                       [](const RarFileEntry& f) { return f.Encrypted; });
}

WalkResult WalkArchive(const ByteSource& source) {
    WalkResult result;
    const auto sig = FindSignature(source);
    if (!sig) {
        result.Error = WalkError::NotRar;
        result.Detail = "it is not a RAR archive";
        return result;
    }
    const bool rar5 = sig->second == RarFormat::Rar5;
    result.Layout.SignatureOffset = sig->first;
    result.Layout.Format = sig->second;
    // The signature is the first block; the format's walker goes on after it.
    RarBlock marker;
    marker.Kind = BlockKind::Marker;
    // 0x72 is the RAR 4 marker block type; RAR 5 uses 0.
    marker.Type = rar5 ? 0 : 0x72;
    marker.Start = sig->first;
    // The marker has no data, so DataStart and End are the same: 7 bytes past the start for RAR 4,
    // 8 for RAR 5.
    marker.DataStart = marker.End =
        sig->first + (rar5 ? rar5::kSignature.size() : rar4::kMarker.size());
    result.Layout.Blocks.push_back(marker);
    result.GoodUntil = marker.End;
    // Both walkers resume from GoodUntil, which was just set to the marker's end.
    if (rar5)
        WalkRar5(source, result);
    else
        WalkRar4(source, result);
    return result;
}

} // namespace gobshelf::rar
