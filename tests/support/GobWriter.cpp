/*
 * Builds GOB container bytes in memory: the "GOB " magic, two little-endian header words (record
 * base and directory position), the entry count at the directory position, 136-byte records
 * (offset, size, name) and then the data in entry order. PutWord grows the string with NULs as
 * needed, so any position can be written. EpisodeJk and Noise make contents to store in it.
 */
#include "support/GobWriter.h"

#include <algorithm>
#include <stdexcept>

namespace gobshelf::support {

namespace {

// Writes v low byte first, growing out with NULs when at + 4 passes its end; e.g. v = 0x14 at 4
// gives 14 00 00 00.
void PutWord(std::string& out, std::size_t at, std::uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

void SetWord(std::string& bytes, std::size_t at, std::uint32_t value) {
    PutWord(bytes, at, value);
}

std::string BuildGobAt(const std::vector<GobFileEntry>& entries, std::uint32_t recordBase,
                       std::uint32_t directoryPosition) {
    // Records start at recordBase - 4, so a smaller base would wrap the unsigned offset.
    if (recordBase < 4) throw std::invalid_argument("record base below 4");
    std::string out = "GOB ";
    PutWord(out, 4, recordBase);
    PutWord(out, 8, directoryPosition);
    PutWord(out, directoryPosition, static_cast<std::uint32_t>(entries.size()));
    const std::size_t recordsEnd = recordBase - 4 + 136 * entries.size();
    // Data begins past whatever is furthest: bytes already written, the records' end, or the
    // 12-byte header. With BuildGob's 20 and 12 and two entries, the count sits at 12..15 and the
    // records at 16..287, so the first data offset is 288.
    std::size_t dataAt = std::max<std::size_t>({out.size(), recordsEnd, 12});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t rec = recordBase - 4 + 136 * i;
        PutWord(out, rec, static_cast<std::uint32_t>(dataAt));
        PutWord(out, rec + 4, static_cast<std::uint32_t>(entries[i].Data.size()));
        // Longer names are refused; shorter ones are NUL-padded by the resize below, and a
        // 128-byte name ends with no NUL.
        if (entries[i].Name.size() > 128) throw std::invalid_argument("name over 128 bytes");
        if (out.size() < rec + 136) out.resize(rec + 136, '\0');
        std::copy(entries[i].Name.begin(), entries[i].Name.end(), out.begin() + rec + 8);
        dataAt += entries[i].Data.size();
    }
    // Appending puts each Data at the offset recorded for it, since out now ends exactly where
    // dataAt began.
    for (const GobFileEntry& e : entries)
        out += e.Data;
    return out;
}

std::string BuildGob(const std::vector<GobFileEntry>& entries) {
    return BuildGobAt(entries, 20, 12);
}

std::string EpisodeJk(std::string_view title, std::string_view typeValue) {
    std::string s;
    s += "\"";
    s += title;
    s += "\"\r\n\r\nTYPE ";
    s += typeValue;
    s += "\r\n\r\nSEQ 1\r\n\r\n# <line>: <cd> <level> <type> <file> <lightpow> <darkpow> <gotoA> "
         "<gotoB>\r\n";
    s += "10: 1 1 LEVEL level.jkl 0 0 -1 -1\r\nend\r\n";
    return s;
}

std::string Noise(unsigned seed, std::size_t size) {
    std::string out(size, '\0');
    for (char& c : out) {
        // One linear congruential step; each byte is bits 16..23 of the new state, so the same
        // seed always gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

} // namespace gobshelf::support
