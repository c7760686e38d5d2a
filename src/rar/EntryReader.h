// Reads the file entries of any RAR archive (RAR 1.5 to 5, compressed or not) and hands their
// data to a consumer: through libarchive, and through unar where libarchive 3.6 reads wrongly.
// Every entry whose header carries a CRC is checked against it here, whatever read it.
#pragma once

#include "rar/CrcWriter.h"
#include "rar/RarLayout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace gobshelf::rar {

struct EntryInfo {
    std::string Name; // as stored, UTF-8, '/' between folders
    std::optional<std::uint64_t> Size;
    std::optional<std::uint32_t> ExpectedCrc;
    std::optional<std::int64_t> ModifiedTime;
};

class EntryConsumer {
public:
    virtual ~EntryConsumer() = default;
    // False skips the entry.
    virtual bool Begin(const EntryInfo& info) = 0;
    virtual void Data(const void* data, std::size_t n) = 0;
    // Called once after the last Data: the CRC of the entry's data.
    virtual std::uint32_t FinishData() = 0;
    virtual std::uint64_t Count() const = 0;
    virtual void Commit() = 0;
    // Drops what Begin and Data made of the current entry.
    virtual void Abort() noexcept = 0;
    // An entry that is not read (a link): the consumer may tell the player.
    virtual void Skipped(const std::string& name, const std::string& why) = 0;
    // A password-protected entry, which cannot be read: Failure(ExitPassword) unless the
    // consumer can do without it.
    virtual void Encrypted(const std::string& archive, const std::string& name);
};

// Reads entries only to check them against their headers (size and CRC); the reader throws
// on the first that does not match.
class CheckConsumer : public EntryConsumer {
public:
    // Entries for which leaveOut(name) holds are not read. With passEncrypted, password-
    // protected entries, which cannot be checked, are passed over instead of refused.
    explicit CheckConsumer(std::function<bool(const std::string&)> leaveOut = {},
                           bool passEncrypted = false);

    bool Begin(const EntryInfo& info) override;
    void Data(const void* data, std::size_t n) override { writer_.Put(data, n); }
    std::uint32_t FinishData() override { return writer_.Finish(); }
    std::uint64_t Count() const override { return writer_.Count(); }
    void Commit() override {}
    void Abort() noexcept override {}
    void Skipped(const std::string&, const std::string&) override {}
    void Encrypted(const std::string& archive, const std::string& name) override;

    // Forgets what was read (another reader starts over).
    void Restart() { entries_ = 0; }
    // The entries checked.
    int Entries() const { return entries_; }

private:
    std::function<bool(const std::string&)> leaveOut_;
    bool passEncrypted_;
    CrcWriter writer_;
    int entries_ = 0;
};

// The regular file entries in archive order. ReadFailure when libarchive cannot read the
// archive or an entry fails its check; Failure for errors of the consumer and for a stored
// entry whose header's size is not the size of the data the archive holds for it. layout (from
// WalkArchive) supplies the names and CRCs; null when the headers could not be walked.
void ReadWithLibarchive(const std::string& archive, const RarLayout* layout,
                        EntryConsumer& consumer);

// The same through the unar program, which first extracts everything into a temporary
// folder inside tempParent (removed afterwards). HelperMissing when unar is not installed,
// ReadFailure when it fails.
void ReadWithUnar(const std::string& archive, const RarLayout* layout,
                  const std::string& tempParent, EntryConsumer& consumer);

// libarchive first; when it cannot read the archive, restart() (the consumer forgets what it
// took) and unar. RAR 4 solid archives, which libarchive refuses, go to unar at once.
void ReadEntries(const std::string& archive, const WalkResult& walk, const std::string& tempParent,
                 EntryConsumer& consumer, const std::function<void()>& restart);

} // namespace gobshelf::rar
