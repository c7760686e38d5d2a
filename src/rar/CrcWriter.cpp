#include "rar/CrcWriter.h"

#include "platform/File.h"
#include "rar/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <zlib.h>

namespace gobshelf::rar {

namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kSplitFrom = 256u << 10;

} // namespace

std::uint32_t Crc32(const void* data, std::size_t n, std::uint32_t crc) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(n)));
}

void CrcWriter::Put(const void* data, std::size_t n) {
    if (!n) return;
    count_ += n;
    const auto* p = static_cast<const unsigned char*>(data);
    if (n >= kSplitFrom) {
        if (!gathered_.empty()) {
            Process(gathered_.data(), gathered_.size());
            gathered_.clear();
        }
        Process(p, n);
        return;
    }
    if (gathered_.size() + n > kIoChunk) {
        Process(gathered_.data(), gathered_.size());
        gathered_.clear();
    }
    gathered_.insert(gathered_.end(), p, p + n);
}

std::uint32_t CrcWriter::Finish() {
    if (!gathered_.empty()) {
        Process(gathered_.data(), gathered_.size());
        gathered_.clear();
    }
    return crc_;
}

void CrcWriter::Process(const unsigned char* p, std::size_t n) {
    if (n < kSplitFrom) {
        if (out_) out_->Write(p, n);
        crc_ = Crc32(p, n, crc_);
        return;
    }
    // A helper thread starts on the CRC of the pieces while this thread writes them all; then
    // this thread takes the pieces the helper has not reached. On two cores the CRC costs
    // little more than the writing.
    constexpr std::size_t kPiece = 1u << 20;
    const std::size_t count = (n + kPiece - 1) / kPiece;
    std::vector<std::uint32_t> crcs(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            crcs[i] = Crc32(p + i * kPiece, std::min(kPiece, n - i * kPiece));
    };
    auto helper = std::async(std::launch::async, [&] {
        platform::KeepInterruptsFromThisThread();
        work();
    });
    if (out_) {
        try {
            out_->Write(p, n);
        } catch (...) {
            next = count;
            helper.wait();
            throw;
        }
    }
    work();
    helper.get();
    for (std::size_t i = 0; i < count; ++i)
        crc_ = static_cast<std::uint32_t>(
            crc32_combine(crc_, crcs[i], static_cast<z_off_t>(std::min(kPiece, n - i * kPiece))));
}

} // namespace gobshelf::rar
