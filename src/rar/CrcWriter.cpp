#include "rar/CrcWriter.h"

#include "rar/FileIo.h"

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
    // The helper thread takes the larger share of the CRC while this one also writes: on two
    // cores both finish at about the same time.
    const std::size_t head = out_ ? n / 5 * 4 : n / 2;
    auto headCrc = std::async(std::launch::async, [p, head] {
        BlockCleanupSignals();
        return Crc32(p, head);
    });
    if (out_) {
        try {
            out_->Write(p, n);
        } catch (...) {
            headCrc.wait();
            throw;
        }
    }
    const std::uint32_t tailCrc = Crc32(p + head, n - head);
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, headCrc.get(), static_cast<z_off_t>(head)));
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, tailCrc, static_cast<z_off_t>(n - head)));
}

} // namespace gobshelf::rar
