#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archiver/lh5/lh5_encoder.h"

namespace morvik::archiver::lh5 {

// MSB-first bit writer: the first bit lands in bit 7 of the first byte and every field goes
// out most significant bit first. Bytes collect in a large buffer that goes to the sink in
// one call when it fills, so the sink is not called per symbol.
class BitWriter {
  public:
    explicit BitWriter(ByteSink& sink);

    // Appends the low nbits bits of value (nbits 0..32; higher bits of value must be 0).
    void Put(std::uint32_t value, int nbits) {
        acc_ = (acc_ << nbits) | value;
        count_ += nbits;
        if (count_ >= 32) {
            count_ -= 32;
            const auto word = static_cast<std::uint32_t>(acc_ >> count_);
            std::uint8_t* out = &buffer_[used_];
            out[0] = static_cast<std::uint8_t>(word >> 24);
            out[1] = static_cast<std::uint8_t>(word >> 16);
            out[2] = static_cast<std::uint8_t>(word >> 8);
            out[3] = static_cast<std::uint8_t>(word);
            used_ += 4;
            if (used_ == buffer_.size()) {
                Drain();
            }
        }
    }

    // Pads the last byte with zero bits and hands everything to the sink.
    void Finish();

    // Bytes handed to the sink so far.
    std::uint64_t bytes_written() const { return written_; }
    // Bits put so far, handed over or not.
    std::uint64_t bits_put() const {
        return (written_ + used_) * 8 + static_cast<unsigned>(count_);
    }

  private:
    void Drain();

    ByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::uint64_t acc_ = 0;  // pending bits in the low count_ bits
    int count_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace morvik::archiver::lh5
