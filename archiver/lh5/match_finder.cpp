#include "archiver/lh5/match_finder.h"

#include <algorithm>

namespace morvik::archiver::lh5 {

namespace {
// Buffer of plain data: large so that sliding (a copy of one window) is rare. A multiple of
// the chain-slot count, so positions keep their chain slots across a slide.
constexpr std::size_t kBufferBytes = 256 * 1024;
// Readable bytes past the end: match comparison and hashing load 8 bytes at a time.
constexpr std::size_t kSlackBytes = 8;
}  // namespace

MatchFinder::MatchFinder()
    : buffer_(kBufferBytes + kSlackBytes),
      head_(std::size_t{1} << kHashBits, kNone),
      prev_(kPrevSize, kNone) {}

std::size_t MatchFinder::Append(std::span<const std::uint8_t> data, std::size_t* keep_from) {
    if (end_ == kBufferBytes) {
        const std::size_t needed = kWindowSize + 2;
        if (*keep_from > needed) {
            const std::size_t shift = (*keep_from - needed) / kPrevSize * kPrevSize;
            if (shift > 0) {
                Slide(shift);
                *keep_from -= shift;
            }
        }
    }
    const std::size_t take = std::min(data.size(), kBufferBytes - end_);
    std::memcpy(&buffer_[end_], data.data(), take);
    end_ += take;
    return take;
}

void MatchFinder::Slide(std::size_t shift) {
    std::memmove(buffer_.data(), buffer_.data() + shift, end_ - shift);
    end_ -= shift;
    const auto s = static_cast<std::int32_t>(shift);
    auto rebase = [s](std::int32_t& v) { v = v >= s ? v - s : kNone; };
    std::for_each(head_.begin(), head_.end(), rebase);
    std::for_each(prev_.begin(), prev_.end(), rebase);
}

}  // namespace morvik::archiver::lh5
