// A test-only writer of GOB containers, and builders for episode.jk text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::support {

struct GobFileEntry {
    std::string Name; // up to 128 bytes; a 128-byte name is stored without NUL
    std::string Data;
};

// The usual layout: "GOB ", B = 20, D = 12, the count, the records, then the data.
std::string BuildGob(const std::vector<GobFileEntry>& entries);

// The same with a chosen record base and directory position; the records are written at B - 4
// and the count at D. Data follows after everything else.
std::string BuildGobAt(const std::vector<GobFileEntry>& entries, std::uint32_t recordBase,
                       std::uint32_t directoryPosition);

// Overwrites (or appends) a 32-bit little-endian word at position at: for damaged headers.
void SetWord(std::string& bytes, std::size_t at, std::uint32_t value);

// Pseudo-random bytes, the same for the same seed: data no archiver can shrink.
std::string Noise(unsigned seed, std::size_t size);

// An episode.jk: the quoted title line, a TYPE line, and one level line, CR LF line ends.
std::string EpisodeJk(std::string_view title, std::string_view typeValue);

} // namespace gobshelf::support
