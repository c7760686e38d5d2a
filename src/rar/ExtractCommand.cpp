/*
 * RunExtract walks the archive's headers, refuses password-protected and multi-volume archives,
 * and then lets ReadEntries push each entry through a consumer. For rar t the consumer is
 * CheckConsumer, which only checks the entries. For rar e it is ExtractConsumer, which writes each
 * accepted entry into a TempFile in the working folder and queues it in pending_ on Commit. Place
 * runs only after ReadEntries returns without throwing; it renames the queued files to their flat
 * names and folds every problem into one exit code. Restart is passed as the restart callback, so
 * a fallback reader begins from an empty state.
 */
#include "rar/ExtractCommand.h"

#include "platform/Platform.h"
#include "rar/CrcWriter.h"
#include "rar/EntryReader.h"
#include "rar/Failure.h"
#include "rar/FileIo.h"
#include "rar/ListCommand.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace gobshelf::rar {

namespace {

// Writes every entry to a hidden temporary file first; only when the whole archive has been
// read and checked are they renamed to their names. A damaged archive thus leaves nothing
// that looks extracted.
class ExtractConsumer : public EntryConsumer {
public:
    ExtractConsumer(std::string folder, Overwrite overwrite)
        : folder_(std::move(folder)), overwrite_(overwrite) {}

    // Every entry offered is counted, even one refused below, so Entries tells whether the archive
    // held files at all, not how many were written.
    bool Begin(const EntryInfo& info) override {
        ++entries_;
        // Only the last component survives: "a/b/c.txt" gives "c.txt", while "dir/.." gives
        // nothing and the entry is skipped with ExitFatal.
        const auto flat = FlatName(info.Name);
        if (!flat) {
            Report(ExitFatal,
                   "the entry \"" + info.Name + "\" has no usable file name; it was not extracted");
            return false;
        }
        const std::string target = platform::JoinPath(folder_, *flat);
        // With any mode but Always, an existing file or folder of that name skips the entry; Kept
        // warns about it unless the mode is Never.
        if (overwrite_ != Overwrite::Always &&
            platform::KindOfEntry(target) != platform::EntryKind::Missing) {
            Kept(*flat);
            return false;
        }
        current_ = std::make_unique<TempFile>(folder_, target);
        // The writer is rebuilt around the new file, so each Data call both writes the file and
        // adds to its CRC.
        writer_ = CrcWriter(current_.get());
        name_ = *flat;
        time_ = info.ModifiedTime;
        return true;
    }
    void Data(const void* data, std::size_t n) override { writer_.Put(data, n); }
    std::uint32_t FinishData() override { return writer_.Finish(); }
    std::uint64_t Count() const override { return writer_.Count(); }
    // Permissions and time are set before Close, because after Close a TempFile takes only
    // RenameOver or Discard; the closed file then waits in pending_ under its flat name until
    // Place.
    void Commit() override {
        current_->SetMode(platform::NewFilePermissions());
        if (time_) current_->SetModifiedTime(*time_);
        current_->Close();
        pending_.push_back({std::move(current_), name_});
    }
    // The writer is reset first so it no longer points into current_ when that TempFile is
    // destroyed.
    void Abort() noexcept override {
        writer_ = CrcWriter();
        current_.reset();
    }
    void Skipped(const std::string& name, const std::string& why) override {
        std::fprintf(stderr, "rar: %s was not extracted: %s\n", name.c_str(), why.c_str());
    }

    // Forgets everything read so far (another reader starts over).
    void Restart() {
        // Dropping the queued TempFiles discards what the failed reader wrote, and code_ is reset
        // so warnings from that attempt do not carry into the next one.
        current_.reset();
        pending_.clear();
        entries_ = 0;
        code_ = ExitSuccess;
    }

    // Gives every extracted file its name. Returns the exit code.
    int Place() {
        // Each target is checked again because two entries with the same flat name both pass
        // Begin: the first rename makes the target exist, so the second is kept unless the mode is
        // Always.
        for (auto& [file, name] : pending_) {
            const std::string target = platform::JoinPath(folder_, name);
            const platform::EntryKind kind = platform::KindOfEntry(target);
            // A folder blocks the file even in Always mode and yields ExitCreate.
            if (kind == platform::EntryKind::Folder) {
                Report(ExitCreate,
                       "cannot extract " + name + ": a folder of that name is in the way");
                continue;
            }
            if (kind != platform::EntryKind::Missing && overwrite_ != Overwrite::Always) {
                Kept(name); // the archive holds two files of this name
                continue;
            }
            try {
                // RenameOver throws a Failure when it cannot rename; catching it here lets the
                // remaining files still be placed.
                file->RenameOver(target);
            } catch (const Failure& failure) {
                Report(failure.Code(), failure.what());
            }
        }
        // Files that were kept or blocked were never renamed and go away with their TempFiles
        // here.
        pending_.clear();
        return code_;
    }

    int Entries() const { return entries_; }

private:
    // The first serious code wins: a later code replaces only success or a warning, so ExitCreate
    // followed by ExitWrite leaves ExitCreate.
    void Report(int code, const std::string& message) {
        std::fprintf(stderr, "rar: %s\n", message.c_str());
        if (code_ == ExitSuccess || code_ == ExitWarning) code_ = code;
    }
    // In Never mode, keeping an existing file is what was asked for, so there is no message and no
    // warning; otherwise success becomes ExitWarning, and an error already set stays.
    void Kept(const std::string& name) {
        if (overwrite_ == Overwrite::Never) return;
        std::fprintf(stderr, "rar: %s exists and was kept (-o+ overwrites it)\n", name.c_str());
        if (code_ == ExitSuccess) code_ = ExitWarning;
    }

    std::string folder_;
    Overwrite overwrite_;
    std::unique_ptr<TempFile> current_;
    CrcWriter writer_;
    std::string name_;
    std::optional<std::int64_t> time_;
    std::vector<std::pair<std::unique_ptr<TempFile>, std::string>> pending_;
    int entries_ = 0;
    int code_ = ExitSuccess;
};

} // namespace

std::optional<std::string> FlatName(const std::string& storedName) {
    // The cut is at the later of '/' and '\\': "a\\b/c.txt" gives "c.txt", and "dir/" gives "",
    // which is refused.
    const auto cut = storedName.find_last_of("/\\");
    std::string name = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return std::nullopt;
#ifdef _WIN32
    if (name.find(':') != std::string::npos) return std::nullopt; // drive or stream
#endif
    return name;
}

int RunExtract(const Options& options, bool testOnly) {
    // Passing false lets an archive whose headers are damaged past the first entry still reach the
    // readers, which check each entry themselves.
    const WalkResult walk = WalkForReading(options.Archive, false);
    const RarLayout& layout = walk.Layout;
    // Any encrypted entry refuses the whole archive before a reader starts.
    if (layout.AnyEncrypted())
        throw Failure(
            ExitPassword,
            options.Archive +
                " is password-protected; this archiver cannot open password-protected archives");
    if (layout.Volume)
        throw Failure(ExitFatal,
                      options.Archive +
                          " is part of a multi-volume archive; only single archives can be read");

    // A test hands the readers the system temp folder, while extraction passes "." as the temp
    // parent.
    if (testOnly) {
        CheckConsumer consumer;
        ReadEntries(options.Archive, walk, platform::TempFolder(), consumer,
                    [&] { consumer.Restart(); });
        if (!consumer.Entries()) throw Failure(ExitNoFiles, options.Archive + " holds no files");
        std::puts("All OK");
        return ExitSuccess;
    }

    ExtractConsumer consumer(".", options.OverwriteMode);
    ReadEntries(options.Archive, walk, ".", consumer, [&] { consumer.Restart(); });
    // Place runs before the empty check; with no entries there is nothing pending, and the check
    // then throws.
    const int code = consumer.Place();
    // Entries counts refused entries too, so an archive whose files were all kept still counts as
    // holding files.
    if (!consumer.Entries())
        throw Failure(ExitNoFiles, options.Archive + " holds no files to extract");
    return code;
}

} // namespace gobshelf::rar
