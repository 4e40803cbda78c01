#include "archiver/lh5/match_finder.h"

#include <algorithm>
#include <cassert>

namespace morvik::archiver::lh5 {

namespace {
// Readable bytes past the end: match comparison and hashing load 8 bytes at a time.
constexpr std::size_t kSlackBytes = 8;
// Old data up to this size (bytes) is cleared slot by slot rather than by clearing the
// tables (0.3 MiB): a run of small members costs that much less per member.
constexpr std::size_t kClearBySlotBytes = 16 * 1024;
}  // namespace

MatchFinder::MatchFinder(std::size_t capacity)
    : buffer_(capacity + kSlackBytes),
      head5_(std::size_t{1} << kHash5Bits, kNone),
      prev_(kPrevSize, kNone),
      head4_(std::size_t{1} << kHash4Bits, kNone),
      head3_(std::size_t{1} << kHash3Bits, kNone) {}

void MatchFinder::Load(std::span<const std::uint8_t> data) {
    assert(data.size() + kSlackBytes <= buffer_.size());
    if (end_ <= kClearBySlotBytes) {
        // Only the slots of positions in the old data can be set: hash them once more, over
        // the old bytes still in the buffer.
        for (std::size_t pos = 0; pos < end_; ++pos) {
            const std::uint64_t word = Load64(pos);
            head5_[Hash5(word)] = kNone;
            head4_[Hash4(word)] = kNone;
            head3_[Hash3(word)] = kNone;
            prev_[pos & kPrevMask] = kNone;
        }
    } else {
        std::fill(head5_.begin(), head5_.end(), kNone);
        std::fill(prev_.begin(), prev_.end(), kNone);
        std::fill(head4_.begin(), head4_.end(), kNone);
        std::fill(head3_.begin(), head3_.end(), kNone);
    }
    std::copy(data.begin(), data.end(), buffer_.begin());
    std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(data.size()), kSlackBytes, 0);
    end_ = data.size();
    head3_before_ = kNone;
    head4_before_ = kNone;
}

}  // namespace morvik::archiver::lh5
