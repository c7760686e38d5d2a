/*
 * Reads the directory of a GOB/GOO container, from a file or from bytes in memory, and then serves
 * entry text as lines or raw bytes. Open and OpenMemory both clear the reader and end in
 * ReadDirectory, which bounds every header word and record against fileLength_ before reading.
 * Fail closes the reader but keeps the error for Error and ErrorText. Line reads go through
 * NextByte, which refills a window of up to 4096 bytes when position_ leaves it, while ReadAt and
 * ReadBytes read a block straight through.
 */
#include "catalogue/GobReader.h"

#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace gobshelf {

namespace {

constexpr std::int64_t kHeaderSize = 12;
// A record is a 4-byte offset, a 4-byte length and a 128-byte name field.
constexpr std::int64_t kRecordSize = 136;
constexpr std::size_t kNameSize = 128;

// Little-endian: bytes 01 02 00 00 give 0x0201, which is 513; a top byte of 0x80 or more gives a
// negative value.
std::int32_t WordAt(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int32_t>(v);
}

// Lines are short; a window this size holds most entries' text whole.
constexpr std::size_t kWindowSize = 4096;

std::string Decimal(std::int64_t v) {
    return std::to_string(v);
}

} // namespace

// Members start at their defaults, then the move assignment takes over other's state.
GobReader::GobReader(GobReader&& other) noexcept {
    *this = std::move(other);
}

GobReader& GobReader::operator=(GobReader&& other) noexcept {
    if (this != &other) {
        // Whatever this reader held is released before other's state replaces it.
        Close();
        file_ = std::move(other.file_);
        window_ = std::move(other.window_);
        windowStart_ = other.windowStart_;
        // The exchanges leave other reporting closed, with no length, position or error.
        inMemory_ = std::exchange(other.inMemory_, false);
        memory_ = std::move(other.memory_);
        fileLength_ = std::exchange(other.fileLength_, 0);
        position_ = std::exchange(other.position_, 0);
        entries_ = std::move(other.entries_);
        error_ = std::exchange(other.error_, GobError::None);
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

GobReader::~GobReader() {
    Close();
}

void GobReader::Close() {
    file_.Close();
    window_.clear();
    windowStart_ = 0;
    // error_ and errorText_ are kept, so Fail can close and still report why.
    inMemory_ = false;
    memory_.clear();
    memory_.shrink_to_fit();
    entries_.clear();
    fileLength_ = 0;
    position_ = 0;
}

bool GobReader::Fail(GobError error, std::string text) {
    Close();
    error_ = error;
    errorText_ = std::move(text);
    return false;
}

bool GobReader::Open(const std::string& path) {
    Close();
    error_ = GobError::None;
    errorText_.clear();
    // Folders and special entries are refused before any open is tried, so a pipe is never opened
    // and waited on.
    switch (platform::KindOfEntry(path)) {
    case platform::EntryKind::Folder:
        return Fail(GobError::CannotOpen, "This is a folder, not a container file.");
    case platform::EntryKind::Special:
        return Fail(GobError::CannotOpen, "This is not a regular file (a pipe, a device or a link "
                                          "that leads nowhere); it was not opened.");
    default:
        break;
    }
    if (!file_.Open(path)) {
        std::string text = "The file could not be opened";
        if (file_.Error() != 0) text += " (" + file_.ErrorText() + ")";
        return Fail(GobError::CannotOpen, text + ".");
    }
    // fileLength_ is signed, so a size above its range is refused rather than turned negative.
    if (file_.Size() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Fail(GobError::CannotOpen, "The file could not be read.");
    fileLength_ = static_cast<std::int64_t>(file_.Size());
    return ReadDirectory();
}

bool GobReader::OpenMemory(std::string bytes) {
    Close();
    error_ = GobError::None;
    errorText_.clear();
    inMemory_ = true;
    memory_ = std::move(bytes);
    fileLength_ = static_cast<std::int64_t>(memory_.size());
    return ReadDirectory();
}

// Every position taken from the file is checked against the file's length before anything is
// allocated or read, so a damaged or hostile container costs at most one read of its own size.
bool GobReader::ReadDirectory() {
    constexpr const char* kDamaged = "The file is damaged or is not a GOB/GOO container: ";
    if (fileLength_ < kHeaderSize)
        return Fail(GobError::Damaged, "The file is too short to be a GOB/GOO container.");

    char header[kHeaderSize];
    if (ReadAt(0, header, sizeof header) != sizeof header)
        return Fail(GobError::CannotOpen, "The file could not be read.");
    // The header's words at 4 and 8 give where the records begin and where the entry count word
    // lies.
    const std::int64_t recordBase = WordAt(header + 4);
    const std::int64_t directory = WordAt(header + 8);
    // directory + 4 must fit so the count word can be read whole; for example, a 20-byte file
    // allows directory up to 16.
    if (directory < 0 || directory + 4 > fileLength_)
        return Fail(GobError::Damaged,
                    std::string(kDamaged) + "its entry count lies outside the file.");

    char countWord[4];
    if (ReadAt(directory, countWord, sizeof countWord) != sizeof countWord)
        return Fail(GobError::CannotOpen, "The file could not be read.");
    const std::int64_t count = WordAt(countWord);
    // A zero or negative count is taken as no entries: Open succeeds with Entries() empty.
    if (count <= 0) return true; // an empty directory

    const std::int64_t first = recordBase - 4;
    // Dividing the room left by the record size keeps count * kRecordSize from overflowing: with
    // 1000 bytes and first 16, at most 7 records fit.
    if (first < 0 || first > fileLength_ || count > (fileLength_ - first) / kRecordSize)
        return Fail(GobError::Damaged, std::string(kDamaged) + "its directory of " +
                                           Decimal(count) + " entries does not fit in the file.");

    // The records are read in one block, so the check above caps this allocation at the file's
    // size.
    std::string records(static_cast<std::size_t>(count * kRecordSize), '\0');
    if (ReadAt(first, records.data(), records.size()) != records.size())
        return Fail(GobError::CannotOpen, "The file could not be read.");

    std::vector<GobEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const char* rec = records.data() + i * kRecordSize;
        GobEntry e;
        e.Offset = WordAt(rec);
        e.Length = WordAt(rec + 4);
        const char* name = rec + 8;
        e.Name.assign(name, std::find(name, name + kNameSize, '\0'));
        // The sum is taken in 64 bits, so two large 32-bit words cannot wrap past the check; one
        // bad record fails the whole Open.
        if (e.Offset < 0 || e.Length < 0 ||
            static_cast<std::int64_t>(e.Offset) + e.Length > fileLength_)
            return Fail(GobError::Damaged, std::string(kDamaged) + "the data of entry " +
                                               Decimal(i + 1) +
                                               " lies beyond the end of the file.");
        entries.push_back(std::move(e));
    }
    entries_ = std::move(entries);
    return true;
}

std::optional<GobEntry> GobReader::FindEntry(std::string_view prefix) const {
    for (const GobEntry& e : entries_)
        if (text::IStartsWith(e.Name, prefix)) return e;
    return std::nullopt;
}

std::size_t GobReader::ReadAt(std::int64_t position, char* out, std::size_t size) {
    // A read at or past the end, or of no bytes, leaves position_ unchanged and returns 0.
    if (position < 0 || position >= fileLength_ || size == 0) return 0;
    const std::size_t available = static_cast<std::size_t>(fileLength_ - position);
    size = std::min(size, available);
    std::size_t got = 0;
    if (inMemory_) {
        std::memcpy(out, memory_.data() + position, size);
        got = size;
    } else if (file_.IsOpen()) {
        // A failed read counts as 0 bytes, so position_ stays at position.
        got = file_.ReadAt(static_cast<std::uint64_t>(position), out, size).value_or(0);
    }
    position_ = position + static_cast<std::int64_t>(got);
    return got;
}

int GobReader::NextByte() {
    if (position_ < 0 || position_ >= fileLength_) return EOF;
    if (inMemory_)
        return static_cast<unsigned char>(memory_[static_cast<std::size_t>(position_++)]);
    if (!file_.IsOpen()) return EOF;
    const std::int64_t end = windowStart_ + static_cast<std::int64_t>(window_.size());
    // The window is refilled from position_ whenever position_ lies outside it, holding up to
    // kWindowSize bytes or what is left of the file.
    if (position_ < windowStart_ || position_ >= end) {
        window_.resize(
            static_cast<std::size_t>(std::min<std::int64_t>(kWindowSize, fileLength_ - position_)));
        const std::size_t got =
            file_.ReadAt(static_cast<std::uint64_t>(position_), window_.data(), window_.size())
                .value_or(0);
        window_.resize(got);
        windowStart_ = position_;
        // An empty read leaves an empty window, so the next call tries again from the same
        // position.
        if (got == 0) return EOF;
    }
    return static_cast<unsigned char>(
        window_[static_cast<std::size_t>(position_++ - windowStart_)]);
}

// CR LF, lone LF and lone CR each end a line; the position ends after the break. A CR that is
// the last byte before end is a break of its own: the LF after it belongs to what follows.
std::optional<std::string> GobReader::ReadLineAt(std::int64_t position, std::int64_t end) {
    // An offset outside the file gives nothing, while an empty range inside it gives an empty
    // line.
    if (!IsOpen() || position < 0 || position >= fileLength_) return std::nullopt;
    end = std::min(end, fileLength_);
    position_ = position;
    std::string line;
    while (position_ < end) {
        const int c = NextByte();
        if (c == EOF || c == '\n') break;
        if (c == '\r') {
            const std::int64_t afterCr = position_;
            // Example: "A\r\nB" gives "A" and leaves the position on "B"; with "A\rB", or a CR
            // that is the last byte before end, the position goes back to just after the CR.
            if (position_ >= end || NextByte() != '\n') position_ = afterCr;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

std::string GobReader::ReadBytes(std::int64_t position, std::size_t size) {
    if (position < 0 || position >= fileLength_) return {};
    // The buffer is no larger than what is left of the file, so a huge size allocates nothing
    // beyond it.
    std::string bytes(std::min<std::size_t>(size, static_cast<std::size_t>(fileLength_ - position)),
                      '\0');
    bytes.resize(ReadAt(position, bytes.data(), bytes.size()));
    return bytes;
}

std::optional<std::string> GobReader::ReadFirstLine(const GobEntry& entry) {
    // The end is summed in 64 bits so offset plus length cannot wrap.
    return ReadLineAt(entry.Offset, static_cast<std::int64_t>(entry.Offset) + entry.Length);
}

std::vector<std::string> GobReader::ReadLines(const GobEntry& entry) {
    return ReadLines(entry.Offset, entry.Length);
}

std::vector<std::string> GobReader::ReadLines(std::int32_t offset, std::int32_t length) {
    std::vector<std::string> lines;
    const std::int64_t end =
        std::min<std::int64_t>(static_cast<std::int64_t>(offset) + length, fileLength_);
    std::int64_t at = offset;
    // Each line starts where the previous read left position_, after its break.
    while (at >= 0 && at < end) {
        std::optional<std::string> line = ReadLineAt(at, end);
        if (!line) break;
        lines.push_back(std::move(*line));
        if (position_ <= at) break; // no progress: a read failure
        at = position_;
    }
    return lines;
}

} // namespace gobshelf
