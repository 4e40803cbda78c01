#include "archiver/lh5/lh5_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "archiver/lh5/bit_writer.h"
#include "archiver/lh5/block_splitter.h"
#include "archiver/lh5/gain_probe.h"
#include "archiver/lh5/parse_pool.h"
#include "base/processors.h"

namespace morvik::archiver {

using namespace lh5;

namespace {
// Threads used when the caller does not say. Parsing scales nearly linearly up to here (a
// 48 MB text: 1.13 s on 4 threads, 0.60 s on 8); each thread adds about 0.8 MiB.
constexpr unsigned kMaxDefaultThreads = 8;

// The estimate (gain_probe.h) at and above which a piece is judged unable to gain. Set from
// 70 files, whole, against what the encoder made of them: gzip, xz, .deb, JPEG photos and
// WOFF2 fonts were estimated at 0.995-0.999 and came out at 0.9985-1.0016 of their size;
// random bytes over 250 symbols at 0.9949 and 0.9975; the least compressible data still
// shrunk by more than 0.5 % (random bytes over 240 symbols, 0.9917) at 0.9874; PNG images
// at 0.87-0.94, fonts at 0.44-0.74, machine code at 0.14-0.43, text at 0.20-0.23. The
// estimate ran below the result on all but large machine code, where it ran above (0.43
// against 0.36), far from here. So a stored piece loses at most about 0.5 % of itself.
constexpr double kNoGainFraction = 0.99;
}  // namespace

class Lh5Encoder::Impl {
  public:
    Impl(ByteSink& sink, unsigned threads) : out_(sink), blocks_(out_), pool_(threads, blocks_) {}

    void Write(std::span<const std::uint8_t> data) {
        if (finished_) {
            throw std::logic_error("Lh5Encoder::Write after Finish");
        }
        pool_.Write(data);
    }

    void Finish() {
        if (finished_) {
            throw std::logic_error("Lh5Encoder::Finish called twice");
        }
        finished_ = true;
        pool_.Finish();
        blocks_.Finish(pool_.tail());
        out_.Finish();
    }

    std::uint64_t packed_size() const { return out_.bytes_written(); }

  private:
    BitWriter out_;
    BlockSplitter blocks_;
    ParsePool pool_;
    bool finished_ = false;
};

unsigned Lh5Encoder::DefaultThreads() {
    return std::clamp(base::UsableProcessors(), 1u, kMaxDefaultThreads);
}

bool Lh5Encoder::CanGain(std::span<const std::uint8_t> piece) {
    return piece.size() < kMinJudgedBytes || EstimatedPackedFraction(piece) < kNoGainFraction;
}

Lh5Encoder::Lh5Encoder(ByteSink& sink) : Lh5Encoder(sink, DefaultThreads()) {}
Lh5Encoder::Lh5Encoder(ByteSink& sink, unsigned threads)
    : impl_(std::make_unique<Impl>(sink, threads)) {}
Lh5Encoder::~Lh5Encoder() = default;

void Lh5Encoder::Write(std::span<const std::uint8_t> data) {
    impl_->Write(data);
}
void Lh5Encoder::Finish() {
    impl_->Finish();
}
std::uint64_t Lh5Encoder::packed_size() const {
    return impl_->packed_size();
}

}  // namespace morvik::archiver
