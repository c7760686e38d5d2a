#include "rar/EntryReader.h"

#include "platform/Platform.h"
#include "rar/Failure.h"
#include "rar/FileIo.h"
#include "rar/ProcessRunner.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gobshelf::rar {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

int CodeFor(const std::string& message) {
    return message.find("CRC") != std::string::npos ? ExitCrc : ExitFatal;
}

std::string LibarchiveError(archive* a) {
    const char* s = archive_error_string(a);
    return s && *s ? s : "unknown error";
}

// Hands an entry's data to the consumer, checks size and CRC and commits it.
void Finish(EntryConsumer& consumer, const EntryInfo& info) {
    const std::uint32_t crc = consumer.FinishData();
    if (info.Size && consumer.Count() != *info.Size) {
        consumer.Abort();
        throw ReadFailure(ExitFatal, info.Name + " is damaged: its data is " +
                                         std::to_string(consumer.Count()) +
                                         " bytes long instead of " + std::to_string(*info.Size));
    }
    if (info.ExpectedCrc && crc != *info.ExpectedCrc) {
        consumer.Abort();
        throw ReadFailure(ExitCrc, "CRC error in " + info.Name + ": its data is damaged");
    }
    consumer.Commit();
}

// The bytes of an entry kept without compression, when they can be read in place.
std::optional<std::span<const unsigned char>>
StoredData(const RarLayout* layout, const RarFileEntry* known, const MappedFile& mapped) {
    if (!layout || !known || !mapped.Data() || !known->Stored || known->Encrypted || known->Split ||
        !known->SizeKnown || known->BlockIndex < 0)
        return std::nullopt;
    const RarBlock& block = layout->Blocks[static_cast<std::size_t>(known->BlockIndex)];
    if (block.End - block.DataStart != known->UnpackedSize || block.End > mapped.Size())
        return std::nullopt;
    return std::span<const unsigned char>(mapped.Data() + block.DataStart,
                                          static_cast<std::size_t>(known->UnpackedSize));
}

// A stored entry's data is the entry itself, so the header's size must be the size of the
// data the archive holds for it. Nothing else could read such an entry rightly: the damage is
// reported as it is, without trying another reader.
void CheckStoredSize(const RarLayout& layout, const RarFileEntry& f, EntryConsumer& consumer) {
    if (!f.Stored || f.Split || !f.SizeKnown || f.BlockIndex < 0) return;
    const RarBlock& block = layout.Blocks[static_cast<std::size_t>(f.BlockIndex)];
    const std::uint64_t held = block.End - block.DataStart;
    if (held == f.UnpackedSize) return;
    consumer.Abort();
    throw Failure(ExitFatal, f.Name + " is damaged: its header gives its size as " +
                                 std::to_string(f.UnpackedSize) + " bytes, but the archive holds " +
                                 std::to_string(held) + " bytes of it");
}

} // namespace

void EntryConsumer::Encrypted(const std::string& archive, const std::string&) {
    throw Failure(ExitPassword, archive + " is password-protected; it cannot be extracted");
}

CheckConsumer::CheckConsumer(std::function<bool(const std::string&)> leaveOut, bool passEncrypted)
    : leaveOut_(std::move(leaveOut)), passEncrypted_(passEncrypted) {}

bool CheckConsumer::Begin(const EntryInfo& info) {
    if (leaveOut_ && leaveOut_(info.Name)) return false;
    ++entries_;
    writer_ = CrcWriter(nullptr);
    return true;
}

void CheckConsumer::Encrypted(const std::string& archive, const std::string& name) {
    if (!passEncrypted_) EntryConsumer::Encrypted(archive, name);
}

void ReadWithLibarchive(const std::string& archivePath, const RarLayout* layout,
                        EntryConsumer& consumer) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) throw Failure(ExitFatal, "out of memory");
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    // Read from a mapping of the archive, libarchive hands out stored data in place: it
    // can be written and checked without another copy.
    const InputFile file(archivePath);
    const MappedFile mapped(file);
    const int opened = mapped.Data()
                           ? archive_read_open_memory(a.get(), mapped.Data(), mapped.Size())
                           : archive_read_open_filename(a.get(), archivePath.c_str(), kIoChunk);
    if (opened != ARCHIVE_OK) {
        const std::string message = LibarchiveError(a.get());
        throw ReadFailure(CodeFor(message), "cannot read " + archivePath + ": " + message);
    }

    std::size_t index = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            const std::string message = LibarchiveError(a.get());
            throw ReadFailure(CodeFor(message), "cannot read " + archivePath + ": " + message);
        }
        const RarFileEntry* known =
            layout && index < layout->Files.size() ? &layout->Files[index] : nullptr;
        ++index;

        EntryInfo info;
        if (known) {
            info.Name = known->Name;
        } else if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
            info.Name = utf8;
        } else if (const char* plain = archive_entry_pathname(entry)) {
            info.Name = plain;
        }
        if (archive_entry_is_encrypted(entry) || (known && known->Encrypted)) {
            consumer.Encrypted(archivePath, info.Name);
            continue;
        }

        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR || (known && known->IsFolder)) continue;
        if (type == AE_IFLNK || archive_entry_hardlink(entry) || (known && known->IsLink)) {
            consumer.Skipped(info.Name, "it is a link");
            continue;
        }
        // libarchive 3.6 leaves the type unset for some damaged RAR 5 entries; the header
        // says what they are, and reading their data tells whether they are damaged.
        const bool plainFile = type == AE_IFREG || (type == 0 && known);
        if (!plainFile) {
            consumer.Skipped(info.Name, "it is not a regular file");
            continue;
        }
        if (archive_entry_size_is_set(entry))
            info.Size = static_cast<std::uint64_t>(archive_entry_size(entry));
        if (known) info.ExpectedCrc = known->Crc;
        if (archive_entry_mtime_is_set(entry)) info.ModifiedTime = archive_entry_mtime(entry);

        if (!consumer.Begin(info)) continue;
        if (known) {
            CheckStoredSize(*layout, *known, consumer);
            if (known->SizeKnown && info.Size && *info.Size != known->UnpackedSize) {
                consumer.Abort();
                throw ReadFailure(ExitFatal, "cannot read " + archivePath +
                                                 ": its entries do not match their headers");
            }
        }
        // A stored entry's data is its bytes in the archive: handed over straight from the
        // mapping, checked against the header's CRC here. (libarchive would compute that CRC
        // as well, and then not compare it for RAR 5.)
        if (const auto stored = StoredData(layout, known, mapped)) {
            for (std::size_t at = 0; at < stored->size(); at += 2 * kIoChunk)
                consumer.Data(stored->data() + at, std::min(2 * kIoChunk, stored->size() - at));
            Finish(consumer, info);
            continue;
        }
        std::uint64_t position = 0;
        // Consecutive pieces that lie one after the other in the mapping go out as one.
        const unsigned char* run = nullptr;
        std::size_t runLength = 0;
        auto flushRun = [&] {
            if (runLength) consumer.Data(run, runLength);
            runLength = 0;
        };
        for (;;) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int d = archive_read_data_block(a.get(), &block, &size, &offset);
            if (d == ARCHIVE_EOF) break;
            if (d < ARCHIVE_WARN) {
                runLength = 0;
                consumer.Abort();
                const std::string message = LibarchiveError(a.get());
                throw ReadFailure(CodeFor(message), "cannot extract " + info.Name + ": " + message);
            }
            // Never more data than the header promises: a damaged or crafted entry must not
            // fill the disk.
            const std::uint64_t end =
                (offset >= 0 ? std::max<std::uint64_t>(static_cast<std::uint64_t>(offset), position)
                             : position) +
                size;
            if (info.Size && end > *info.Size) {
                runLength = 0;
                consumer.Abort();
                throw ReadFailure(
                    ExitFatal, info.Name + " is damaged: it holds more data than its header says");
            }
            // Holes (never seen in RAR, but the interface allows them) read as zeros.
            if (offset >= 0 && static_cast<std::uint64_t>(offset) > position) {
                flushRun();
                static const std::vector<char> zeros(1 << 16, 0);
                std::uint64_t gap = static_cast<std::uint64_t>(offset) - position;
                while (gap) {
                    const std::size_t n =
                        static_cast<std::size_t>(std::min<std::uint64_t>(gap, zeros.size()));
                    consumer.Data(zeros.data(), n);
                    gap -= n;
                }
                position = static_cast<std::uint64_t>(offset);
            }
            position += size;
            const auto* piece = static_cast<const unsigned char*>(block);
            if (!mapped.Contains(piece, size)) {
                flushRun(); // libarchive's own buffer: valid until the next call only
                consumer.Data(piece, size);
                continue;
            }
            if (runLength && piece != run + runLength) flushRun();
            if (!runLength) run = piece;
            runLength += size;
            if (runLength >= kIoChunk) flushRun();
        }
        flushRun();
        Finish(consumer, info);
    }
    if (layout && layout->HasEnd && index != layout->Files.size())
        throw ReadFailure(ExitFatal,
                          "cannot read " + archivePath + ": not every entry could be read");
}

void ReadWithUnar(const std::string& archivePath, const RarLayout* layout,
                  const std::string& tempParent, EntryConsumer& consumer) {
    const std::string folder = MakeTempFolder(tempParent);
    struct Remover {
        std::string path;
        // Best effort: a folder left behind in the temporary folder harms nothing.
        ~Remover() { (void)platform::RemoveTree(path); }
    } remover{folder};

    // A leading '-' would be read as an option.
    const std::string archiveArg = archivePath.starts_with("-") ? "./" + archivePath : archivePath;
    const ProcessResult run =
        RunQuietly({"unar", "-q", "-nr", "-D", "-f", "-o", folder, archiveArg});
    if (!run.Started) throw HelperMissing(ExitFatal, "unar is not installed");
    if (run.ExitCode != 0) {
        const std::string why = run.Reason.empty() ? "it failed" : run.Reason;
        throw ReadFailure(CodeFor(why), "unar could not read it either: " + why);
    }

    // What unar wrote, in archive order where the names match the headers.
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder, ec).generic_string();
        if (it->is_symlink(ec)) {
            consumer.Skipped(relative, "it is a link");
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(relative);
    }
    if (ec) throw ReadFailure(ExitFatal, "cannot read what unar extracted: " + ec.message());
    auto rank = [&](const std::string& name) -> std::size_t {
        if (layout)
            for (std::size_t i = 0; i < layout->Files.size(); ++i)
                if (layout->Files[i].Name == name) return i;
        return static_cast<std::size_t>(-1);
    };
    std::stable_sort(files.begin(), files.end(), [&](const std::string& x, const std::string& y) {
        const auto rx = rank(x), ry = rank(y);
        return rx != ry ? rx < ry : x < y;
    });

    std::vector<char> buffer(kIoChunk);
    std::vector<bool> used(layout ? layout->Files.size() : 0, false);
    for (const std::string& name : files) {
        InputFile input(platform::JoinPath(folder, name));
        EntryInfo info;
        info.Name = name;
        info.Size = input.Size();
        info.ModifiedTime = input.ModifiedTime();
        if (layout) {
            // The entry this file came from: one of its name and size; else, as unar writes
            // a name that occurs twice over the earlier file, the last of its name, whose
            // header's size and CRC the file must then match.
            std::optional<std::size_t> match;
            for (std::size_t i = 0; i < layout->Files.size(); ++i) {
                const RarFileEntry& f = layout->Files[i];
                if (used[i] || f.Name != name || f.IsFolder) continue;
                match = i;
                if (f.UnpackedSize == input.Size()) break;
            }
            if (match) {
                const RarFileEntry& f = layout->Files[*match];
                used[*match] = true;
                if (f.SizeKnown) info.Size = f.UnpackedSize;
                info.ExpectedCrc = f.Crc;
            }
        }
        if (!consumer.Begin(info)) continue;
        for (;;) {
            const std::size_t n = input.Read(buffer.data(), buffer.size());
            if (!n) break;
            consumer.Data(buffer.data(), n);
        }
        Finish(consumer, info);
    }
}

void ReadEntries(const std::string& archivePath, const WalkResult& walk,
                 const std::string& tempParent, EntryConsumer& consumer,
                 const std::function<void()>& restart) {
    const RarLayout* layout = walk.Error == WalkError::NotRar ? nullptr : &walk.Layout;
    const bool rar4Solid =
        layout && layout->Format == RarFormat::Rar4 &&
        (layout->Solid || std::any_of(layout->Files.begin(), layout->Files.end(),
                                      [](const RarFileEntry& f) { return f.DependsOnPrevious; }));
    std::optional<ReadFailure> first;
    if (!rar4Solid) {
        try {
            ReadWithLibarchive(archivePath, layout, consumer);
            return;
        } catch (const ReadFailure& failure) {
            first = failure;
        }
        restart();
    }
    try {
        ReadWithUnar(archivePath, layout, tempParent, consumer);
    } catch (const HelperMissing&) {
        if (!first)
            throw ReadFailure(
                ExitFatal,
                archivePath +
                    " is a solid RAR 4 archive, which needs the unar program (not installed)");
        throw ReadFailure(first->Code(), std::string(first->what()) +
                                             " (the unar program, which reads some archives "
                                             "this one cannot, is not installed)");
    } catch (const ReadFailure& second) {
        if (!first)
            throw ReadFailure(second.Code(), "cannot read " + archivePath + ": " + second.what());
        throw ReadFailure(first->Code(), std::string(first->what()) + "; " + second.what());
    }
}

} // namespace gobshelf::rar
