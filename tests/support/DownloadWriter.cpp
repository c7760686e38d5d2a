/*
 * Builds small ZIP and 7z archives in memory for tests. ZipBytes writes ZIP records by hand with
 * stored data, so tests can set the encryption and UTF-8 flags, claim a size in a Zip64 field that
 * differs from the data, or mark Unix symlinks. SevenZipBytes has libarchive write a stored or
 * LZMA-compressed 7z archive into a memory buffer.
 */
#include "support/DownloadWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace gobshelf::support {

namespace {

std::uint32_t Crc32(const std::string& data) {
    // Table-driven CRC-32 with the reflected polynomial ZIP uses; the table is built once, on the
    // first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, as every ZIP field is; Put32 writes its low half first.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const ZipEntry& e : entries) {
        const std::uint32_t flags = (e.Encrypted ? 0x0001u : 0u) | (e.Utf8Flag ? 0x0800u : 0u);
        const std::uint32_t crc = Crc32(e.Data);
        const auto size = static_cast<std::uint32_t>(e.Data.size());
        // The local header's offset is kept for the central record that points back to it.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto nameLength = static_cast<std::uint32_t>(e.Name.size());
        std::string extra;
        // A Zip64 extended-information field (id 1, 8 bytes) holding the claimed size, low word
        // first: 5 GiB = 0x140000000 is written as 0x40000000, then 1.
        if (e.ClaimedSize) {
            Put16(extra, 0x0001);
            Put16(extra, 8);
            Put32(extra, static_cast<std::uint32_t>(*e.ClaimedSize));
            Put32(extra, static_cast<std::uint32_t>(*e.ClaimedSize >> 32));
        }
        // 0xFFFFFFFF tells readers to take the uncompressed size from the Zip64 field; the
        // compressed size stays the real length of Data.
        const std::uint32_t unpacked = e.ClaimedSize ? 0xFFFFFFFFu : size;
        const auto extraLength = static_cast<std::uint32_t>(extra.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, 0); // stored
        Put16(out, 0);
        Put16(out, 0x21); // 1980-01-01
        Put32(out, crc);
        Put32(out, size);
        Put32(out, unpacked);
        Put16(out, nameLength);
        Put16(out, extraLength);
        out += e.Name;
        out += extra;
        out += e.Data;

        Put32(central, 0x02014b50);
        // A high byte of 3 marks the creator as Unix, so readers take the external attributes
        // below as a Unix mode.
        Put16(central, e.Symlink ? (3u << 8) | 20u : 20u); // made by Unix for links
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, unpacked);
        Put16(central, nameLength);
        Put16(central, extraLength);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // Symlink mode 0120777 in the upper 16 bits; readers then take the entry's data as the
        // link target.
        Put32(central, e.Symlink ? 0120777u << 16 : 0u);
        Put32(central, offset);
        central += e.Name;
        central += extra;
    }
    // The central directory follows the last entry's data, and the end record points to it.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

std::string SevenZipBytes(const std::vector<PlainEntry>& entries, bool compressed) {
    // Frees the libarchive writer on every exit, the throws below included.
    struct Closer {
        void operator()(archive* a) const { archive_write_free(a); }
    };
    std::unique_ptr<archive, Closer> a(archive_write_new());
    if (archive_write_set_format_7zip(a.get()) != ARCHIVE_OK ||
        archive_write_set_format_option(a.get(), "7zip", "compression",
                                        compressed ? "lzma1" : "store") != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a.get()));
    // archive_write_open_memory writes into this fixed buffer, sized to at least 1 MiB and to
    // twice the largest entry plus 1 MiB, e.g. 3 MiB for a 1 MiB entry.
    std::string buffer(1 << 20, '\0');
    for (const PlainEntry& e : entries)
        buffer.resize(std::max(buffer.size(), 2 * e.Data.size() + (1 << 20)));
    std::size_t used = 0;
    if (archive_write_open_memory(a.get(), buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a.get()));
    for (const PlainEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.Name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.Data.size()));
        archive_write_header(a.get(), entry);
        archive_write_data(a.get(), e.Data.data(), e.Data.size());
        archive_entry_free(entry);
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a.get()));
    // Trims the buffer to the byte count libarchive reported in used.
    buffer.resize(used);
    return buffer;
}

} // namespace gobshelf::support
