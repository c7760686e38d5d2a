/*
 * Adds files to a RAR archive by writing a complete new archive into a TempFile beside it, then
 * renaming that file over the archive. A missing archive becomes a new RAR 5 archive holding the
 * inputs. Otherwise the old archive is walked and PlanUpdate chooses between two paths. In the
 * copy path, the kept entries are first verified and then copied byte for byte. In the rebuild
 * path, every kept entry is re-read through RebuildConsumer and stored again. New entries and the
 * end block always come last. Every failure throws before RenameOver, so the old archive stays
 * untouched.
 */
#include "rar/AddCommand.h"

#include "platform/Platform.h"
#include "rar/CrcWriter.h"
#include "rar/EntryReader.h"
#include "rar/Failure.h"
#include "rar/FileIo.h"
#include "rar/Rar4Walker.h"
#include "rar/Rar5Walker.h"
#include "rar/RarHeaders.h"
#include "rar/RarLayout.h"
#include "rar/UpdatePlan.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace gobshelf::rar {

namespace {

// Pairs an opened file with the name it will be stored under; the file stays open from OpenInputs
// until AppendInput reads it.
struct Input {
    std::unique_ptr<InputFile> File;
    std::string Name;
};

// Appends a file as one stored entry: the header first with a zero CRC, then the data, then
// the header again with the CRC computed on the way.
void AppendInput(TempFile& out, RarFormat format, Input& input) {
    InputFile& file = *input.File;
    NewEntry entry;
    entry.Name = input.Name;
    entry.Size = file.Size();
    entry.ModifiedTime = file.ModifiedTime();
    // 0100000 is the POSIX regular-file type bit; only the nine permission bits of the source file
    // are kept.
    entry.UnixMode = 0100000 | (file.Mode() & 0777);
    const bool rar5 = format == RarFormat::Rar5;
    // Remembered so the header can be written again here once the CRC is known.
    const std::uint64_t headerAt = out.Position();
    const std::string header = rar5 ? Rar5FileHeader(entry) : Rar4FileHeader(entry);
    out.Write(header.data(), header.size());

    CrcWriter writer(&out);
    // Clamped to at least 1 byte and at most kIoChunk: a 10-byte file gets a 10-byte buffer, and
    // an empty file gets 1 byte while the loop never runs.
    std::vector<char> buffer(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(entry.Size, 1, kIoChunk)));
    while (writer.Count() < entry.Size) {
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer.size(), entry.Size - writer.Count()));
        const std::size_t n = file.Read(buffer.data(), want);
        // A short read means the file shrank; the count check below reports it.
        if (!n) break;
        writer.Put(buffer.data(), n);
    }
    char more;
    // The one-byte probe after exactly Size bytes catches a file that grew while it was being
    // read.
    if (writer.Count() != entry.Size || file.Read(&more, 1) != 0)
        throw Failure(ExitFatal,
                      file.Path() +
                          " changed while it was being added; the archive was left unchanged");
    // Finish also writes any bytes CrcWriter still holds, so the data is complete before the
    // header is rewritten.
    entry.Crc = writer.Finish();
    const std::string final = rar5 ? Rar5FileHeader(entry) : Rar4FileHeader(entry);
    out.WriteAt(headerAt, final.data(), final.size());
}

// Used for a new archive, at the start of a rebuild, and again when a rebuild restarts after
// truncation.
void WriteNewArchiveStart(TempFile& out) {
    out.Write(rar5::kSignature.data(), rar5::kSignature.size());
    const std::string main = Rar5MainHeader();
    out.Write(main.data(), main.size());
}

// Stores every entry of the old archive anew (they are read and checked on the way), leaving
// out the ones being replaced.
class RebuildConsumer : public EntryConsumer {
public:
    // Holds references to out and inputs, so both must outlive the consumer.
    RebuildConsumer(TempFile& out, const std::vector<Input>& inputs) : out_(out), inputs_(inputs) {}

    // Returning false makes the reader skip the data of an entry being replaced. A missing size
    // throws ReadFailure, which lets ReadEntries retry the archive with unar.
    bool Begin(const EntryInfo& info) override {
        for (const Input& in : inputs_)
            if (SameEntryName(in.Name, info.Name)) return false;
        if (!info.Size) throw ReadFailure(ExitFatal, "the size of " + info.Name + " is unknown");
        entry_ = NewEntry{.Name = info.Name, .Size = *info.Size, .ModifiedTime = info.ModifiedTime};
        headerAt_ = out_.Position();
        const std::string header = Rar5FileHeader(entry_);
        out_.Write(header.data(), header.size());
        // A fresh writer for each entry, so its CRC and Count start from zero.
        writer_ = CrcWriter(&out_);
        return true;
    }
    void Data(const void* data, std::size_t n) override { writer_.Put(data, n); }
    // Called before Commit to compare against the header's CRC; calling Finish again in Commit
    // returns the same value because nothing is left gathered.
    std::uint32_t FinishData() override { return writer_.Finish(); }
    std::uint64_t Count() const override { return writer_.Count(); }
    void Commit() override {
        entry_.Crc = writer_.Finish();
        const std::string header = Rar5FileHeader(entry_);
        out_.WriteAt(headerAt_, header.data(), header.size());
    }
    // Nothing is undone here: a failure either leaves RunAdd before the rename, or restarts
    // through the callback that truncates out.
    void Abort() noexcept override {}
    // Links and non-regular entries are reported and left out, but the rebuild goes on.
    void Skipped(const std::string& name, const std::string& why) override {
        std::fprintf(stderr, "rar: %s was left out of the rebuilt archive: %s\n", name.c_str(),
                     why.c_str());
    }

private:
    TempFile& out_;
    const std::vector<Input>& inputs_;
    NewEntry entry_;
    std::uint64_t headerAt_ = 0;
    CrcWriter writer_;
};

// Entries are copied unchanged only when they are sound: copied on, a damaged entry would sit
// in an archive that looks freshly written. The entries being replaced need no check.
void CheckKeptEntries(const std::string& archive, const WalkResult& walk, const std::string& folder,
                      const std::vector<Input>& inputs) {
    // Entries with names being replaced are left out of the check. The true argument lets
    // encrypted kept entries pass instead of throwing.
    CheckConsumer consumer(
        [&](const std::string& name) {
            return std::any_of(inputs.begin(), inputs.end(),
                               [&](const Input& in) { return SameEntryName(in.Name, name); });
        },
        true);
    try {
        // The restart callback is run before the second reader starts, so counts from a failed
        // first attempt are discarded.
        ReadEntries(archive, walk, folder, consumer, [&] { consumer.Restart(); });
    } catch (const Failure& failure) {
        // The exit code of the original failure is kept; only the message gains the archive name.
        throw Failure(failure.Code(), "cannot add to " + archive + ": " + failure.what() +
                                          "; the archive was left unchanged");
    }
}

std::vector<Input> OpenInputs(const Options& options) {
    std::vector<Input> inputs;
    for (const std::string& path : options.Files) {
        const platform::EntryKind kind = platform::KindOfEntry(path);
        if (kind == platform::EntryKind::Missing)
            throw Failure(ExitNoFiles, "cannot find " + path + "; nothing was added");
        if (kind == platform::EntryKind::Folder)
            throw Failure(ExitNoFiles, path + " is a folder; only files can be added");
        Input input;
        input.Name = StoredName(path, options.BareNames);
        if (input.Name.empty())
            throw Failure(ExitCommandLine, "cannot store " + path + " under a file name");
        input.File = std::make_unique<InputFile>(path);
        // The same name twice: the later file wins, as it would when added one by one.
        std::erase_if(inputs, [&](const Input& in) { return SameEntryName(in.Name, input.Name); });
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// The archive's real file when it is given through a symbolic link, so the link stays.
std::string ResolveArchivePath(const std::string& archive) {
    std::error_code ec;
    if (std::filesystem::is_symlink(archive, ec)) {
        // canonical resolves the whole chain of links; if it fails, the path is used as given.
        auto target = std::filesystem::canonical(archive, ec);
        if (!ec) return target.string();
    }
    return archive;
}

} // namespace

std::string StoredName(const std::string& path, bool bareNames) {
    std::vector<std::string> parts;
    std::string part;
    std::string rest = path;
#ifdef _WIN32
    if (rest.size() >= 2 && rest[1] == ':') rest.erase(0, 2);
#endif
    // The loop runs one step past the end so the last part is flushed. For example,
    // "./a/../b//c.txt" gives the parts a, b and c.txt, because ".." is dropped rather than
    // resolved.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        const bool separator = i == rest.size() || rest[i] == '/'
#ifdef _WIN32
                               || rest[i] == '\\'
#endif
            ;
        if (!separator) {
            part += rest[i];
            continue;
        }
        if (!part.empty() && part != "." && part != "..") parts.push_back(part);
        part.clear();
    }
    // A path such as "/" or "./.." leaves no parts, and the empty result is rejected by
    // OpenInputs.
    if (parts.empty()) return {};
    // Archives hold UTF-8 names; a name in another encoding is taken as Windows-1252.
    if (bareNames) return text::ToDisplayUtf8(parts.back());
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return text::ToDisplayUtf8(out);
}

int RunAdd(const Options& options) {
    if (options.Files.empty()) throw Failure(ExitNoFiles, "no files to add were given");
    // Inputs are checked and opened before the archive is looked at, so a missing input fails with
    // nothing written.
    std::vector<Input> inputs = OpenInputs(options);
    const std::string archive = ResolveArchivePath(options.Archive);
    const std::string folder = platform::FolderOf(archive);
    const platform::EntryKind kind = platform::KindOfEntry(archive);
    if (kind == platform::EntryKind::Folder) throw Failure(ExitCreate, archive + " is a folder");

    if (kind == platform::EntryKind::Missing) {
        TempFile out(folder, archive);
        WriteNewArchiveStart(out);
        for (Input& input : inputs)
            AppendInput(out, RarFormat::Rar5, input);
        const std::string end = Rar5EndBlock();
        out.Write(end.data(), end.size());
        out.SetMode(platform::NewFilePermissions());
        out.Flush();
        out.RenameOver(archive);
        return ExitSuccess;
    }

    const InputFile old(archive);
    // The existing archive could otherwise be read as an input while it is being replaced.
    for (const Input& input : inputs)
        if (input.File->SameFileAs(old))
            throw Failure(ExitCommandLine, "cannot add " + archive + " to itself");
    const WalkResult walk = WalkArchive(old);
    CheckUpdatable(walk, archive);
    const RarLayout& layout = walk.Layout;

    if (options.OverwriteMode == Overwrite::Never) {
        // Under -o-, inputs whose names already exist as files are dropped. If none remain,
        // nothing is written.
        std::erase_if(inputs, [&](const Input& in) {
            for (const RarFileEntry& f : layout.Files)
                if (!f.IsFolder && SameEntryName(f.Name, in.Name)) return true;
            return false;
        });
        if (inputs.empty()) return ExitSuccess;
    }
    std::vector<std::string> names;
    for (const Input& in : inputs)
        names.push_back(in.Name);
    const UpdatePlan plan = PlanUpdate(layout, old, names);

    // Only the copy path checks beforehand; the rebuild path verifies each entry as it reads it.
    if (!plan.NeedsRebuild) CheckKeptEntries(archive, walk, folder, inputs);

    TempFile out(folder, archive);
    RarFormat format = layout.Format;
    if (plan.NeedsRebuild) {
        // A rebuild always writes RAR 5, whatever the old format was.
        format = RarFormat::Rar5;
        WriteNewArchiveStart(out);
        RebuildConsumer consumer(out, inputs);
        ReadEntries(archive, walk, folder, consumer, [&] {
            // A retry after a failed first reader starts from an empty file again.
            out.Truncate();
            WriteNewArchiveStart(out);
        });
    } else {
        for (const Piece& piece : plan.Pieces) {
            // A piece either copies the old archive's range [From, To) or writes its own bytes.
            if (piece.IsCopy)
                out.CopyFrom(old, piece.From, piece.To - piece.From);
            else
                out.Write(piece.Bytes.data(), piece.Bytes.size());
        }
    }
    for (Input& input : inputs)
        AppendInput(out, format, input);
    const std::string end = format == RarFormat::Rar5 ? Rar5EndBlock() : Rar4EndBlock();
    out.Write(end.data(), end.size());
    // The old archive's permission bits, including setuid, setgid and sticky, carry over.
    out.SetMode(old.Mode() & 07777);
    out.Flush();
    out.RenameOver(archive);
    return ExitSuccess;
}

} // namespace gobshelf::rar
