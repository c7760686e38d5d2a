/*
 * Builds the byte images of archive headers for writing: RAR 5 blocks through Rar5Block, which
 * puts the size and CRC in front, and RAR 4 headers with their 16-bit checksum in front. Every
 * file header describes a stored entry whose packed size equals its size, matching what the
 * walkers read back. Rar4WithFlags patches the flags of an existing RAR 4 header and re-signs it.
 */
#include "rar/RarHeaders.h"

#include "platform/CalendarTime.h"
#include "rar/CrcWriter.h"
#include "rar/Failure.h"
#include "rar/Rar4Names.h"
#include "rar/Rar4Walker.h"
#include "rar/Rar5Walker.h"
#include "rar/RarVint.h"

#include <ctime>

namespace gobshelf::rar {

namespace {

// Writes the low `bytes` bytes, least significant first; for example, 0x1234 with 2 bytes gives
// 0x34 then 0x12.
void AppendLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Unix seconds as an MS-DOS date and time in local time, clamped to what it can hold.
std::uint32_t UnixToDosTime(std::int64_t seconds) {
    const std::optional<std::tm> local = platform::LocalTimeOf(seconds);
    // Times that cannot be converted, or that fall before the earliest year DOS time can hold, get
    // month 1, day 1 with a year field of 0.
    if (!local || local->tm_year < 80) return (1u << 21) | (1u << 16); // 1980-01-01
    const std::tm& tm = *local;
    // Years beyond the 7-bit year field are clamped to the latest value it can hold.
    if (tm.tm_year > 207) return 0xFF9FBF7Du; // 2107-12-31
    return (static_cast<std::uint32_t>(tm.tm_year - 80) << 25) |
           (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
           (static_cast<std::uint32_t>(tm.tm_mday) << 16) |
           (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
           (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

} // namespace

// The CRC-32 covers the vint size and the body, matching what the walker checks; the 4-byte CRC
// goes first.
std::string Rar5Block(std::string_view body) {
    std::string sized;
    AppendVint(sized, body.size());
    sized.append(body);
    std::string out;
    AppendLe(out, Crc32(sized.data(), sized.size()), 4);
    out += sized;
    return out;
}

// Main header with type 1 and no header or archive flags, so no volume, solid or lock flags are
// set.
std::string Rar5MainHeader() {
    std::string body;
    AppendVint(body, rar5::Main);
    AppendVint(body, 0); // header flags
    AppendVint(body, 0); // archive flags
    return Rar5Block(body);
}

std::string Rar5EndBlock() {
    std::string body;
    AppendVint(body, rar5::EndOfArchive);
    // Header flags carry SkipIfUnknown; the body after them is the end-of-archive flags.
    AppendVint(body, rar5::SkipIfUnknown);
    AppendVint(body, 0); // last volume: no flags
    return Rar5Block(body);
}

std::string Rar5FileHeader(const NewEntry& entry) {
    // A time is written only if it fits the unsigned 32-bit field, so negative times and those
    // past 0xFFFFFFFF are left out along with the HasTime flag.
    const bool hasTime =
        entry.ModifiedTime && *entry.ModifiedTime >= 0 && *entry.ModifiedTime <= 0xFFFFFFFFll;
    std::string body;
    AppendVint(body, rar5::File);
    AppendVint(body, rar5::HasData); // libarchive wants a data size even for empty files
    AppendVint(body, entry.Size);
    // The CRC is always present; the time flag depends on hasTime.
    AppendVint(body, rar5::HasCrc | (hasTime ? rar5::HasTime : 0));
    // Unpacked size, equal to the data size because the entry is stored.
    AppendVint(body, entry.Size);
#ifdef _WIN32
    AppendVint(body, 0x20); // archive attribute
#else
    AppendVint(body, entry.UnixMode);
#endif
    // The time and the CRC come in the same order as their flags are checked when the header is
    // read.
    if (hasTime) AppendLe(body, static_cast<std::uint64_t>(*entry.ModifiedTime), 4);
    AppendLe(body, entry.Crc, 4);
    AppendVint(body, 0); // version 0, not solid, method 0: stored
#ifdef _WIN32
    AppendVint(body, 0); // Windows
#else
    AppendVint(body, 1); // Unix
#endif
    AppendVint(body, entry.Name.size());
    body += entry.Name;
    return Rar5Block(body);
}

std::string Rar4FileHeader(const NewEntry& entry) {
    bool unicode = false;
    std::string name = entry.Name;
    for (char& c : name)
        if (c == '/') c = '\\';
    name = EncodeRar4Name(name, unicode);
    const bool large = entry.Size > 0xFFFFFFFFu;
    // 32 is the 7 common bytes plus 25 bytes of fixed file fields; for example, a 10-byte name
    // with no LargeFile gives 42.
    const std::size_t headSize = 32 + (large ? 8 : 0) + name.size();
    // The header size field is 2 bytes, so a name that pushes the total past 0xFFFF cannot be
    // written.
    if (headSize > 0xFFFF)
        throw Failure(ExitCreate, "the name " + entry.Name + " is too long for this archive");
    unsigned flags =
        rar4::LongBlock | (unicode ? rar4::UnicodeName : 0) | (large ? rar4::LargeFile : 0);
    std::string h;
    AppendLe(h, rar4::FileHead, 1);
    AppendLe(h, flags, 2);
    AppendLe(h, headSize, 2);
    // Both sizes take their low 32 bits here, and the high halves follow under LargeFile.
    AppendLe(h, entry.Size & 0xFFFFFFFFu, 4); // packed size: stored
    AppendLe(h, entry.Size & 0xFFFFFFFFu, 4);
    AppendLe(h, rar4::kHostWin32, 1);
    AppendLe(h, entry.Crc, 4);
    AppendLe(h, UnixToDosTime(entry.ModifiedTime.value_or(0)), 4);
    AppendLe(h, 20, 1); // version needed: 2.0
    AppendLe(h, rar4::kStoreMethod, 1);
    AppendLe(h, name.size(), 2);
    AppendLe(h, 0x20, 4); // archive attribute
    if (large) {
        AppendLe(h, entry.Size >> 32, 4);
        AppendLe(h, entry.Size >> 32, 4);
    }
    h += name;
    std::string out;
    // The checksum is taken over everything after it, from the type byte on.
    AppendLe(out, Rar4HeaderCrc(h), 2);
    return out + h;
}

std::string Rar4EndBlock() {
    std::string h;
    AppendLe(h, rar4::EndHead, 1);
    // Flag 0x4000 is set with a header size of 7, so no data follows.
    AppendLe(h, 0x4000, 2); // older readers skip it
    AppendLe(h, 7, 2);
    std::string out;
    AppendLe(out, Rar4HeaderCrc(h), 2);
    return out + h;
}

// Expects a complete header of at least 5 bytes: the flags sit at bytes 3 and 4, and the checksum
// at bytes 0 and 1 is recomputed over the rest.
std::string Rar4WithFlags(std::string_view header, unsigned flags) {
    std::string out(header);
    out[3] = static_cast<char>(flags & 0xFF);
    out[4] = static_cast<char>((flags >> 8) & 0xFF);
    const std::uint16_t crc = Rar4HeaderCrc(std::string_view(out).substr(2));
    out[0] = static_cast<char>(crc & 0xFF);
    out[1] = static_cast<char>(crc >> 8);
    return out;
}

} // namespace gobshelf::rar
