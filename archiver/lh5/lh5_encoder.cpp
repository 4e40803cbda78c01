#include "archiver/lh5/lh5_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "archiver/lh5/bit_writer.h"
#include "archiver/lh5/block_splitter.h"
#include "archiver/lh5/lz_symbol.h"
#include "archiver/lh5/match_finder.h"

namespace morvik::archiver {

using namespace lh5;

namespace {

// Search effort: chain links per position and the match length (bytes) that ends a search.
constexpr SearchDepth kDepth{64, 128};
// A match at least this long (bytes) is taken without looking one byte further.
constexpr std::size_t kMaxLazy = 32;
// Bytes of lookahead the parser keeps before it searches, so every search may reach the
// longest match at this position and the next.
constexpr std::size_t kLookahead = kMaxMatch + 2;
// A 3-byte match this far back (bytes) costs more bits than three literals.
constexpr std::size_t kFarShortMatch = 4096;

}  // namespace

class Lh5Encoder::Impl {
  public:
    explicit Impl(ByteSink& sink) : out_(sink) {}

    void Write(std::span<const std::uint8_t> data) {
        if (finished_) {
            throw std::logic_error("Lh5Encoder::Write after Finish");
        }
        while (!data.empty()) {
            const std::size_t taken = finder_.Append(data, &pos_);
            data = data.subspan(taken);
            Parse(false);
        }
    }

    void Finish() {
        if (finished_) {
            throw std::logic_error("Lh5Encoder::Finish called twice");
        }
        finished_ = true;
        Parse(true);
        const std::size_t end = finder_.end();
        const std::size_t tail = std::min(end, kMaxMatch + 1);
        blocks_.Finish(std::span(finder_.data() + end - tail, tail));
        out_.Finish();
    }

    std::uint64_t packed_size() const { return out_.bytes_written(); }

  private:
    // Greedy parse with one step of lazy evaluation: a match is only taken when the match
    // starting one byte later is not longer. Stops short of the end unless final.
    void Parse(bool final) {
        const std::uint8_t* const data = finder_.data();
        const std::size_t end = finder_.end();
        while (pos_ < end) {
            const std::size_t avail = end - pos_;
            if (!final && avail < kLookahead) {
                break;
            }
            Match cur;
            if (avail >= kMinMatch) {
                finder_.Insert(pos_);
                if (prev_.length < kMaxLazy) {
                    cur = finder_.Find(pos_, std::min(avail, kMaxMatch),
                                       std::max(prev_.length, kMinMatch - 1), kDepth);
                    if (cur.length == kMinMatch && cur.distance > kFarShortMatch) {
                        cur = Match{};
                    }
                }
            }
            if (prev_.length >= kMinMatch && cur.length <= prev_.length) {
                EmitMatch(prev_);
                const std::size_t match_end = pos_ - 1 + prev_.length;
                for (std::size_t p = pos_ + 1; p < match_end; ++p) {
                    if (end - p >= kMinMatch) {
                        finder_.Insert(p);
                    }
                }
                pos_ = match_end;
                pending_ = false;
                prev_ = Match{};
            } else {
                if (pending_) {
                    EmitLiteral(data[pos_ - 1]);
                }
                pending_ = true;
                prev_ = cur;
                ++pos_;
            }
        }
        if (final && pending_) {
            EmitLiteral(data[pos_ - 1]);
            pending_ = false;
        }
    }

    void EmitLiteral(std::uint8_t byte) { blocks_.Add({byte, 0}); }

    void EmitMatch(const Match& m) {
        blocks_.Add({static_cast<std::uint16_t>(MatchSymbol(m.length)),
                     static_cast<std::uint16_t>(m.distance - 1)});
    }

    BitWriter out_;
    MatchFinder finder_;
    std::size_t pos_ = 0;   // next buffer position to search
    bool pending_ = false;  // the byte before pos_ is not coded yet
    Match prev_;            // the match found for that byte

    BlockSplitter blocks_{out_};
    bool finished_ = false;
};

Lh5Encoder::Lh5Encoder(ByteSink& sink) : impl_(std::make_unique<Impl>(sink)) {}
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
