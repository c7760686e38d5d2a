// Reading downloads (ZIP, 7z, RAR) over arbitrary bytes: every name comes out as UTF-8, a
// whole listing and a whole read meet the same entries, and a reader that stops at an entry's
// claimed size (as the import does) is not kept reading.
#include "downloads/LibarchiveReader.h"
#include "text/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace gobshelf;

namespace {

class CheckingSink final : public ArchiveSink {
public:
    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        if (stopped_) __builtin_trap(); // a stopped read went on
        if (!text::IsValidUtf8(entry.Name) || entry.Name.empty()) __builtin_trap();
        claimed_ = entry.SizeKnown ? entry.Size : UINT64_MAX;
        got_ = 0;
        ++entries_;
        return entry.Type == ArchiveEntryType::File;
    }
    bool Data(const void* data, std::size_t size) override {
        if (stopped_ || (!data && size)) __builtin_trap();
        got_ += size;
        // The same limit the import keeps: past the claim, reading stops.
        stopped_ = stopped_ || got_ > claimed_;
        return !stopped_;
    }
    bool End() override { return true; }
    std::size_t Entries() const { return entries_; }
    bool Stopped() const { return stopped_; }

private:
    std::uint64_t claimed_ = 0, got_ = 0;
    std::size_t entries_ = 0;
    bool stopped_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/gobshelf-download-fuzz-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const ArchiveReader& reader = downloads::TheArchiveReader();
    const ArchiveContents contents = reader.List(path);
    for (const ArchiveEntry& e : contents.Entries)
        if (e.Name.empty() || !text::IsValidUtf8(e.Name)) __builtin_trap();
    CheckingSink sink;
    const std::string error = reader.Read(path, sink);
    // A whole listing means the read meets the same entries.
    if (contents.Error.empty() && error.empty() && !sink.Stopped() &&
        sink.Entries() != contents.Entries.size())
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
