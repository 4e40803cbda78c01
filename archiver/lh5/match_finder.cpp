#include "archiver/lh5/match_finder.h"

#include <algorithm>
#include <cassert>

namespace morvik::archiver::lh5 {

namespace {
// Readable bytes past the end: match comparison and hashing load 8 bytes at a time.
constexpr std::size_t kSlackBytes = 8;
}  // namespace

MatchFinder::MatchFinder(std::size_t capacity)
    : buffer_(capacity + kSlackBytes),
      head_(std::size_t{1} << kHashBits, kNone),
      prev_(kPrevSize, kNone) {}

void MatchFinder::Load(std::span<const std::uint8_t> data) {
    assert(data.size() + kSlackBytes <= buffer_.size());
    std::copy(data.begin(), data.end(), buffer_.begin());
    std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(data.size()), kSlackBytes, 0);
    end_ = data.size();
    std::fill(head_.begin(), head_.end(), kNone);
    std::fill(prev_.begin(), prev_.end(), kNone);
}

}  // namespace morvik::archiver::lh5
