#include "downloads/LibarchiveReader.h"

#include "downloads/LibarchiveApi.h"
#include "platform/FsPath.h"
#include "text/Text.h"

#include <algorithm>
#include <fstream>
#include <memory>

#ifdef _WIN32
#include "platform/win32/Wide.h"
#else
#include <clocale>
#include <locale.h>
#endif

namespace gobshelf::downloads {

namespace {

struct ArchiveCloser {
    const LibarchiveApi* Api = nullptr;
    void operator()(archive* a) const { Api->ReadFree(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

#ifndef _WIN32
// While reading, the thread's character set is UTF-8: libarchive then hands out names flagged
// as UTF-8 (and 7z's and RAR's Unicode names) as UTF-8, and every other name as its raw bytes,
// which NameOf reads itself. In the "C" locale it would refuse every name beyond ASCII.
class Utf8Names {
public:
    Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_) previous_ = uselocale(utf8_);
    }
    ~Utf8Names() {
        if (!utf8_) return;
        uselocale(previous_);
        freelocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};
#else
struct Utf8Names {}; // names come from libarchive's wide form instead
#endif

// The entry's name in UTF-8: as libarchive gives it when that is UTF-8, else read as code
// page 437. Empty when the archive's name could not be read at all.
std::string NameOf(const LibarchiveApi& api, archive_entry* entry) {
    const auto decoded = [](std::string_view bytes) {
        return text::IsValidUtf8(bytes) ? std::string(bytes) : text::Cp437ToUtf8(bytes);
    };
#ifdef _WIN32
    // Windows hands out names as UTF-16. The ZIP reader reads names without a UTF-8 flag as
    // code page 437 (see Open), so written back in that code page they are their bytes again,
    // and the rule above applies as elsewhere; a name code page 437 cannot hold is Unicode
    // already (a flagged, 7z or RAR name).
    if (const wchar_t* wide = api.EntryPathnameW(entry); wide && *wide) {
        constexpr UINT kCp437 = 437;
        BOOL lossy = FALSE;
        const int size = ::WideCharToMultiByte(kCp437, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0,
                                               nullptr, &lossy);
        if (size > 1 && !lossy) {
            std::string bytes(static_cast<std::size_t>(size), '\0');
            ::WideCharToMultiByte(kCp437, WC_NO_BEST_FIT_CHARS, wide, -1, bytes.data(), size,
                                  nullptr, &lossy);
            bytes.resize(static_cast<std::size_t>(size - 1));
            if (!lossy) return decoded(bytes);
        }
        return platform::win32::Narrow(wide);
    }
#endif
    const char* raw = api.EntryPathname(entry);
    return raw ? decoded(raw) : std::string();
}

ArchiveEntry EntryOf(const LibarchiveApi& api, archive_entry* entry) {
    ArchiveEntry out;
    out.Name = NameOf(api, entry);
    out.SizeKnown = api.EntrySizeIsSet(entry) != 0;
    out.Size = out.SizeKnown ? static_cast<std::uint64_t>(api.EntrySize(entry)) : 0;
    if (api.EntryHardlink(entry)) {
        out.Type = ArchiveEntryType::Link;
    } else {
        switch (api.EntryFiletype(entry)) {
        case AE_IFREG:
            out.Type = ArchiveEntryType::File;
            break;
        case AE_IFDIR:
            out.Type = ArchiveEntryType::Folder;
            break;
        case AE_IFLNK:
            out.Type = ArchiveEntryType::Link;
            break;
        default:
            out.Type = ArchiveEntryType::Other;
            break;
        }
    }
    out.Encrypted = api.EntryIsEncrypted(entry) != 0;
    return out;
}

// libarchive's reason, in words a player understands, with its own words after them.
std::string Reason(const LibarchiveApi& api, archive* a) {
    const char* said = api.ErrorString(a);
    const std::string detail = said && *said ? said : "no reason given";
    const std::string lower = text::UpperAscii(detail);
    std::string words;
    if (lower.find("UNRECOGNIZED ARCHIVE FORMAT") != std::string::npos)
        words = "it is not a ZIP, 7z or RAR archive";
    else if (lower.find("ENCRYPT") != std::string::npos ||
             lower.find("PASSPHRASE") != std::string::npos ||
             lower.find("PASSWORD") != std::string::npos)
        words = "it is password-protected";
    else if (lower.find("UNSUPPORTED") != std::string::npos ||
             lower.find("NOT SUPPORTED") != std::string::npos)
        words = "it uses a kind of compression Gobshelf cannot unpack";
    else if (lower.find("TRUNCATED") != std::string::npos ||
             lower.find("PREMATURE") != std::string::npos ||
             lower.find("UNEXPECTED END") != std::string::npos)
        words = "it is incomplete (cut short, perhaps by an unfinished download)";
    else
        words = "it is damaged";
    return words + " (" + detail + ")";
}

enum class Format { Unknown, Zip, SevenZip, Rar };

Format FormatOf(const std::string& path) {
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    const std::string_view start(head, static_cast<std::size_t>(in.gcount()));
    if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06")) return Format::Zip;
    if (start.starts_with("7z\xBC\xAF\x27\x1C")) return Format::SevenZip;
    if (start.starts_with("Rar!\x1A\x07")) return Format::Rar;
    return Format::Unknown;
}

// The opened archive; null when it cannot be opened (error says why). api is null when
// libarchive could not be loaded.
ArchivePtr Open(const LibarchiveApi* api, const std::string& path, std::string& error) {
    if (!api) return ArchivePtr(nullptr, ArchiveCloser{api});
    ArchivePtr a(api->ReadNew(), ArchiveCloser{api});
    if (!a) {
        error = "there was not enough memory to open it";
        return a;
    }
    // One format only, chosen by the file's own signature: left to bid, the ZIP reader takes a
    // RAR or 7z file for the ZIP file stored last inside it.
    switch (FormatOf(path)) {
    case Format::Zip:
        api->SupportZip(a.get());
#ifdef _WIN32
        // Names without a UTF-8 flag in code page 437, ZIP's own, whatever the system's is.
        api->SetFormatOption(a.get(), "zip", "hdrcharset", "CP437");
#endif
        break;
    case Format::SevenZip:
        api->Support7zip(a.get());
        break;
    case Format::Rar:
        api->SupportRar(a.get());
        api->SupportRar5(a.get());
        break;
    case Format::Unknown:
        error = "it is not a ZIP, 7z or RAR archive";
        return ArchivePtr(nullptr, ArchiveCloser{api});
    }
    constexpr std::size_t kBlock = 1 << 16;
#ifdef _WIN32
    const int opened = api->OpenFilenameW(a.get(), platform::FsPath(path).c_str(), kBlock);
#else
    const int opened = api->OpenFilename(a.get(), path.c_str(), kBlock);
#endif
    if (opened != ARCHIVE_OK) {
        error = Reason(*api, a.get());
        return ArchivePtr(nullptr, ArchiveCloser{api});
    }
    return a;
}

// The loaded library, or null with error set to why Gobshelf cannot read archives here.
const LibarchiveApi* LoadedApi(std::string& error) {
    const char* why = nullptr;
    const LibarchiveApi* api = Libarchive(&why);
    if (!api) error = std::string("Gobshelf cannot read archives here: ") + why;
    return api;
}

// Calls visit(entry) for every header; stops at the first that cannot be read (error set).
template <typename Visit>
void EachHeader(const LibarchiveApi& api, archive* a, std::string& error, Visit&& visit) {
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = api.NextHeader(a, &entry);
        if (r == ARCHIVE_EOF) return;
        if (r < ARCHIVE_WARN) {
            error = Reason(api, a);
            return;
        }
        ArchiveEntry info = EntryOf(api, entry);
        if (info.Name.empty()) {
            error = "it is damaged (an entry's name cannot be read)";
            return;
        }
        if (!visit(info)) return;
    }
}

} // namespace

ArchiveContents LibarchiveReader::List(const std::string& path) const {
    [[maybe_unused]] const Utf8Names names;
    ArchiveContents contents;
    const LibarchiveApi* api = LoadedApi(contents.Error);
    const ArchivePtr a = Open(api, path, contents.Error);
    if (!a) return contents;
    EachHeader(*api, a.get(), contents.Error, [&](ArchiveEntry& entry) {
        contents.Entries.push_back(std::move(entry));
        return true;
    });
    return contents;
}

std::string LibarchiveReader::Read(const std::string& path, ArchiveSink& sink) const {
    [[maybe_unused]] const Utf8Names names;
    std::string error;
    const LibarchiveApi* api = LoadedApi(error);
    const ArchivePtr a = Open(api, path, error);
    if (!a) return error;
    std::size_t index = 0;
    EachHeader(*api, a.get(), error, [&](const ArchiveEntry& entry) {
        if (!sink.Begin(index++, entry)) return true;
        EntryDataFeed feed(sink, entry);
        for (;;) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int r = api->DataBlock(a.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                error = Reason(*api, a.get());
                return false;
            }
            switch (feed.Block(offset, block, size)) {
            case EntryDataFeed::Result::Taken:
                break;
            case EntryDataFeed::Result::Stopped:
                return false;
            case EntryDataFeed::Result::Damaged:
                error = "it is damaged (a piece of an entry's data lies out of its place)";
                return false;
            }
        }
        return sink.End();
    });
    return error;
}

EntryDataFeed::Result EntryDataFeed::Block(std::int64_t offset, const void* data,
                                           std::size_t size) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) < written_ ||
        (entry_.SizeKnown && static_cast<std::uint64_t>(offset) > entry_.Size))
        return Result::Damaged;
    static const char zeros[4096] = {};
    while (written_ < static_cast<std::uint64_t>(offset)) {
        const auto gap = static_cast<std::size_t>(
            std::min<std::uint64_t>(sizeof zeros, static_cast<std::uint64_t>(offset) - written_));
        if (!sink_.Data(zeros, gap)) return Result::Stopped;
        written_ += gap;
    }
    if (size > 0 && !sink_.Data(data, size)) return Result::Stopped;
    written_ += size;
    return Result::Taken;
}

const ArchiveReader& TheArchiveReader() {
    static const LibarchiveReader reader;
    return reader;
}

} // namespace gobshelf::downloads
