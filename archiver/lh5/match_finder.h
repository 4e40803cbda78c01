#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "archiver/lh5/lh5_params.h"

namespace morvik::archiver::lh5 {

// A match found in the window: length in bytes and distance back in bytes.
struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// Search limits of the match finder.
struct SearchDepth {
    int max_chain;            // chain links followed per search
    std::size_t nice_length;  // bytes; a match this long ends the search at once
};

// Match finder over a buffer of data. Positions are indices into the buffer; a position is
// searchable once entered with Insert, and matches never reach further back than the window
// or before the start of the buffer. Matches of five bytes and more come from hash chains
// keyed on five bytes; for three- and four-byte matches only the latest position with the
// same three or four bytes is kept, as far and short matches rarely pay for themselves.
// (Chains keyed on four bytes spent their links on four-byte matches: five-byte chains made
// text 0.13 % and binaries 0.09 % smaller at the same speed.)
class MatchFinder {
  public:
    // Room for data, in bytes.
    explicit MatchFinder(std::size_t capacity);

    // Replaces the buffer's contents with data (at most the capacity) and empties the chains,
    // in time that grows with the old data's size when that was small.
    void Load(std::span<const std::uint8_t> data);

    const std::uint8_t* data() const { return buffer_.data(); }
    std::size_t end() const { return end_; }

    // Enters the bytes at pos into the tables (needs pos + 3 <= end()).
    void Insert(std::size_t pos) {
        const std::uint64_t word = Load64(pos);
        const auto p = static_cast<std::int32_t>(pos);
        const std::uint32_t h5 = Hash5(word);
        prev_[pos & kPrevMask] = head5_[h5];
        head5_[h5] = p;
        head4_[Hash4(word)] = p;
        head3_[Hash3(word)] = p;
    }

    // Every match longer than all nearer ones, nearest first, so lengths grow along out and
    // each entry gives the nearest distance for lengths above the previous entry's. Call
    // right after InsertForSearch(pos). Stores at most max_out (the longest one last), returns the
    // count.
    std::size_t FindAll(std::size_t pos, std::size_t max_length, const SearchDepth& depth,
                        Match* out, std::size_t max_out) const {
        if (max_length < kMinMatch) {
            return 0;
        }
        const std::uint8_t* const here = &buffer_[pos];
        const auto limit = static_cast<std::int32_t>(pos) - static_cast<std::int32_t>(kWindowSize);
        std::size_t count = 0;
        std::size_t best_len = kMinMatch - 1;

        // The three- and four-byte tables' entries from before pos was entered
        // (InsertForSearch); the nearer comes first.
        for (const std::int32_t latest : {head3_before_, head4_before_}) {
            if (latest < limit || latest < 0) {
                continue;
            }
            const std::uint8_t* const there = &buffer_[static_cast<std::size_t>(latest)];
            const std::size_t len = CommonLength(there, here, max_length);
            if (len > best_len) {
                best_len = len;
                out[count++] = {len, pos - static_cast<std::size_t>(latest)};
                if (len >= depth.nice_length || len == max_length) {
                    return count;
                }
            }
        }

        std::int32_t cand = prev_[pos & kPrevMask];
        int chain = depth.max_chain;
        while (cand >= limit && chain-- > 0) {
            const std::uint8_t* const there = &buffer_[static_cast<std::size_t>(cand)];
            if (there[best_len] == here[best_len]) {
                const std::size_t len = CommonLength(there, here, max_length);
                if (len > best_len) {
                    best_len = len;
                    if (count == max_out) {
                        --count;
                    }
                    out[count++] = {len, pos - static_cast<std::size_t>(cand)};
                    if (len >= depth.nice_length || len == max_length) {
                        break;
                    }
                }
            }
            cand = prev_[static_cast<std::size_t>(cand) & kPrevMask];
        }
        return count;
    }

    // Like Insert, but remembers the position the three-byte table held before, for the
    // FindAll that follows.
    void InsertForSearch(std::size_t pos) {
        const std::uint64_t word = Load64(pos);
        head3_before_ = head3_[Hash3(word)];
        head4_before_ = head4_[Hash4(word)];
        Insert(pos);
    }

  private:
    // Chain slots: twice the window, so the slot of a position a full window back is not yet
    // overwritten when the search reaches it.
    static constexpr std::size_t kPrevSize = 2 * kWindowSize;
    static constexpr std::size_t kPrevMask = kPrevSize - 1;
    static constexpr int kHash5Bits = 15;
    static constexpr int kHash4Bits = 14;
    static constexpr int kHash3Bits = 14;
    static constexpr std::int32_t kNone = INT32_MIN / 2;

    // The eight bytes at pos, first byte lowest (the buffer has slack bytes past the end).
    std::uint64_t Load64(std::size_t pos) const {
        std::uint64_t v;
        std::memcpy(&v, &buffer_[pos], sizeof v);
        if constexpr (std::endian::native == std::endian::big) {
            v = __builtin_bswap64(v);
        }
        return v;
    }

    // Golden-ratio multipliers spread the bytes over the high bits of the product.
    static std::uint32_t Hash3(std::uint64_t word) {
        return (static_cast<std::uint32_t>(word & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits);
    }
    static std::uint32_t Hash4(std::uint64_t word) {
        return (static_cast<std::uint32_t>(word) * 2654435761u) >> (32 - kHash4Bits);
    }
    static std::uint32_t Hash5(std::uint64_t word) {
        return static_cast<std::uint32_t>(((word << 24) * 0x9E3779B97F4A7C15u) >>
                                          (64 - kHash5Bits));
    }

    static std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b,
                                    std::size_t max_length) {
        std::size_t len = 0;
        while (len < max_length) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + len, sizeof x);
            std::memcpy(&y, b + len, sizeof y);
            if (const std::uint64_t diff = x ^ y; diff != 0) {
                len += static_cast<std::size_t>(__builtin_ctzll(diff)) / 8;
                return len < max_length ? len : max_length;
            }
            len += sizeof x;
        }
        return max_length;
    }

    std::vector<std::uint8_t> buffer_;
    std::size_t end_ = 0;
    std::vector<std::int32_t> head5_;
    std::vector<std::int32_t> prev_;
    std::vector<std::int32_t> head4_;
    std::vector<std::int32_t> head3_;
    std::int32_t head3_before_ = kNone;
    std::int32_t head4_before_ = kNone;
};

}  // namespace morvik::archiver::lh5
