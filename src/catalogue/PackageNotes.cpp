/*
 * Reads a package archive through an ArchiveReader into PackageNotes, one entry at a time, via
 * NotesSink's Begin, Data and End. Begin lists the entry and decides, by its name and the room
 * left, whether its bytes are kept. Data keeps at most the limit, and End files the bytes as a
 * picture or a text. ReadStoredPackageNotes checks the stored archive's name and file before
 * reading, and turns the reader's reason into a sentence.
 */
#include "catalogue/PackageNotes.h"

#include "catalogue/LevelsFolder.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>

namespace gobshelf {

namespace {

// Entries beyond this many are counted, not listed: an archive's entry count comes from
// outside.
constexpr std::size_t kMaxNoteEntries = 10000;

constexpr char kCtrlZ = '\x1a';

// A text cut at the limit may end inside a UTF-8 sequence, which would make the whole text
// read as Windows-1252: the incomplete sequence goes.
void DropIncompleteUtf8Tail(std::string& bytes) {
    const std::size_t size = bytes.size();
    // Walks back over at most four bytes to the last lead byte. For a tail ending in E2 82, E2
    // opens a three-byte sequence but only two bytes remain, so both go. Four continuation bytes
    // in a row find no lead byte and change nothing.
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
        // Lead bytes from F0, E0 and C0 open four-, three- and two-byte sequences; any other byte
        // stands alone.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) bytes.resize(size - back);
        return;
    }
}

// UTF-16 after its byte order mark, in UTF-8; unpaired surrogates become U+FFFD and an odd
// last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    // Units are read in pairs of bytes, so an odd last byte is never read.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // A high and a low surrogate combine; for example, D800 followed by DC00 gives
                // U+10000.
                text::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD.
        text::AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}

class NotesSink final : public ArchiveSink {
public:
    explicit NotesSink(PackageNotes& notes) : notes_(notes) {}

    std::size_t Unlisted = 0;

    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        // Reset for each entry so that End acts only on what this Begin chose.
        reading_ = Reading::Nothing;
        if (entry.Type == ArchiveEntryType::Folder) return false;
        // Beyond the listing limit an entry is only counted, and End changes nothing for it.
        if (notes_.Entries.size() >= kMaxNoteEntries) {
            ++Unlisted;
            return false;
        }
        // Listed as Other first; End raises the kind only once the bytes are kept.
        notes_.Entries.push_back({entry.Name, entry.Size, entry.SizeKnown, NoteKind::Other});
        // Links, other non-file entries and encrypted files are listed but never read.
        if (entry.Type != ArchiveEntryType::File || entry.Encrypted) return false;

        const NoteNameKind kind = NoteKindOfName(entry.Name);
        std::size_t cap = 0;
        switch (kind) {
        case NoteNameKind::Other:
            return false;
        case NoteNameKind::Picture:
            reading_ = Reading::Picture;
            cap = kMaxNotePictureBytes;
            break;
        case NoteNameKind::Text:
            reading_ = Reading::Text;
            cap = kMaxNoteTextBytes;
            break;
        case NoteNameKind::TextIfItLooksLikeIt:
            reading_ = Reading::MaybeText;
            cap = kMaxNoteTextBytes;
            break;
        }
        // The limit is the smaller of the kind's cap and what the overall budget has left. For
        // example, with 94 MiB already kept, a picture may have 2 MiB.
        limit_ = std::min(cap, kMaxNotesBytes - kept_);
        // A picture is whole or nothing; a text may be cut, but not down to nothing.
        if (limit_ == 0 ||
            (reading_ == Reading::Picture && entry.SizeKnown && entry.Size > limit_)) {
            reading_ = Reading::Nothing;
            return false;
        }
        buffer_.clear();
        overflow_ = false;
        if (entry.SizeKnown)
            buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.Size, limit_)));
        return true;
    }

    // Past the limit the data is read on (the next entry follows it) but not kept.
    bool Data(const void* data, std::size_t size) override {
        if (overflow_) return true;
        const std::size_t room = limit_ - buffer_.size();
        buffer_.append(static_cast<const char*>(data), std::min(size, room));
        if (size > room) overflow_ = true;
        return true;
    }

    bool End() override {
        NoteEntry& entry = notes_.Entries.back();
        switch (reading_) {
        case Reading::Nothing:
            break;
        case Reading::Picture:
            // A picture that overflowed is not kept and stays Other.
            if (overflow_) break;
            kept_ += buffer_.size();
            entry.Kind = NoteKind::Picture;
            notes_.Pictures.push_back({entry.Name, std::move(buffer_)});
            break;
        case Reading::MaybeText:
            // Judged on the kept bytes only, which for a long entry is just its beginning.
            if (!LooksLikeText(buffer_)) break;
            [[fallthrough]];
        case Reading::Text:
            // The budget counts the bytes before the incomplete sequence is dropped.
            kept_ += buffer_.size();
            if (overflow_) DropIncompleteUtf8Tail(buffer_);
            entry.Kind = NoteKind::Text;
            notes_.Texts.push_back({entry.Name, NoteTextOf(buffer_), overflow_});
            break;
        }
        buffer_ = {};
        reading_ = Reading::Nothing;
        return true;
    }

private:
    enum class Reading { Nothing, Text, MaybeText, Picture };

    PackageNotes& notes_;
    Reading reading_ = Reading::Nothing;
    std::string buffer_;
    std::size_t limit_ = 0;
    bool overflow_ = false;
    std::size_t kept_ = 0; // bytes kept of all entries so far
};

} // namespace

NoteNameKind NoteKindOfName(std::string_view entryName) {
    // Only the last part counts, so a dot in a folder name does not.
    const std::string_view name = text::LastNamePart(entryName);
    const std::size_t dot = name.rfind('.');
    // No dot, or a trailing dot as in "README" or "README.", leaves the decision to the bytes.
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return NoteNameKind::TextIfItLooksLikeIt;
    const std::string_view extension = name.substr(dot + 1);
    for (std::string_view text : {"txt", "nfo"})
        if (text::IEquals(extension, text)) return NoteNameKind::Text;
    for (std::string_view picture : {"jpg", "jpeg", "png", "bmp", "gif"})
        if (text::IEquals(extension, picture)) return NoteNameKind::Picture;
    return NoteNameKind::Other;
}

bool LooksLikeText(std::string_view bytes) {
    if (bytes.empty()) return false;
    std::size_t controls = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B &&
            c != static_cast<unsigned char>(kCtrlZ))
            ++controls;
    }
    // At most one in fifty: 100 bytes with 2 such controls pass, and with 3 they fail.
    return controls * 50 <= bytes.size();
}

std::string NoteTextOf(std::string_view bytes) {
    std::string decoded;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        // FF FE is little-endian and FE FF big-endian; the mark itself is not decoded.
        decoded = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    } else {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        decoded = text::ToDisplayUtf8(bytes);
    }
    // Only trailing Ctrl+Z marks go; one inside the text stays.
    while (!decoded.empty() && decoded.back() == kCtrlZ)
        decoded.pop_back();

    std::string out;
    out.reserve(decoded.size());
    // CR LF and a lone CR both become LF, so "a\r\nb\rc" becomes "a\nb\nc".
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != '\r') {
            out += decoded[i];
        } else {
            out += '\n';
            if (i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        }
    }
    return out;
}

PackageNotes ReadPackageNotes(const ArchiveReader& reader, const std::string& archivePath) {
    PackageNotes notes;
    NotesSink sink(notes);
    // Whatever the sink gathered before an error stays in notes.
    notes.Error = reader.Read(archivePath, sink);
    notes.UnlistedEntries = sink.Unlisted;
    return notes;
}

PackageNotes ReadStoredPackageNotes(const ShellState& shell, GameKind game,
                                    const PackageEntry& package) {
    PackageNotes notes;
    // Checked first, because ArchivePath expects a name that stays in the game folder.
    if (!IsSafeArchiveName(package.ArchiveName)) {
        notes.Error = "The archive name " + text::ToDisplayUtf8(package.ArchiveName) +
                      " leads out of the game's folder in the levels folder, so Gobshelf does "
                      "not open it.";
        return notes;
    }
    if (shell.LevelsFolder.empty()) {
        notes.Error = "No levels folder is set, so the package's archive cannot be found.";
        return notes;
    }
    const std::string path = ArchivePath(shell.LevelsFolder, game, package.ArchiveName);
    const std::string shownName =
        text::ToDisplayUtf8(ShownInLevelsFolder(shell.LevelsFolder, path));
    const platform::EntryKind kind = platform::KindOfEntry(path);
    // A folder in the archive's place counts as the archive being gone.
    if (kind == platform::EntryKind::Missing || kind == platform::EntryKind::Folder) {
        notes.Error = "The archive " + shownName +
                      " is no longer in the levels folder. Refresh looks at the levels folder "
                      "again.";
        return notes;
    }
    if (kind != platform::EntryKind::RegularFile) { // opening a pipe would wait for ever
        notes.Error = "The archive " + shownName + " is not a regular file, so it was not read.";
        return notes;
    }
    if (!shell.Archives) {
        notes.Error = "This program cannot read archives, so it cannot show the notes.";
        return notes;
    }
    notes = ReadPackageNotes(*shell.Archives, path);
    // When entries were already listed, the sentence says the read stopped partway, as in "The
    // archive JK\x.goo could not be read to its end:" followed by the reader's reason.
    if (!notes.Error.empty())
        notes.Error = "The archive " + shownName + " could not be read" +
                      (notes.Entries.empty() ? "" : " to its end") + ": " + notes.Error + ".";
    return notes;
}

} // namespace gobshelf
