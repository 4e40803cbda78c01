#include "archiver/lh5/bit_writer.h"

namespace morvik::archiver::lh5 {

namespace {
// Bytes gathered before one call of the sink; a multiple of the 4-byte store unit.
constexpr std::size_t kBufferBytes = 64 * 1024;
}  // namespace

BitWriter::BitWriter(ByteSink& sink) : sink_(sink), buffer_(kBufferBytes) {}

void BitWriter::Finish() {
    while (count_ > 0) {
        const int take = count_ >= 8 ? 8 : count_;
        count_ -= take;
        const auto bits = static_cast<unsigned>(acc_ >> count_) & ((1u << take) - 1);
        buffer_[used_++] = static_cast<std::uint8_t>(bits << (8 - take));
        if (used_ == buffer_.size()) {
            Drain();
        }
    }
    Drain();
}

void BitWriter::Drain() {
    if (used_ == 0) {
        return;
    }
    // Counted before the call: a sink that throws may have taken part of the chunk, and the
    // stream is unusable after that anyway.
    const std::size_t n = used_;
    used_ = 0;
    written_ += n;
    sink_.Write(buffer_.data(), n);
}

}  // namespace morvik::archiver::lh5
