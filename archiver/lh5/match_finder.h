#pragma once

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
// or before the start of the buffer. Matches of four bytes and more come from hash chains
// keyed on four bytes; for three-byte matches only the latest position with the same three
// bytes is kept, as far and short matches rarely pay for themselves.
class MatchFinder {
  public:
    // Room for data, in bytes.
    explicit MatchFinder(std::size_t capacity);

    // Replaces the buffer's contents with data (at most the capacity) and empties the chains.
    void Load(std::span<const std::uint8_t> data);

    const std::uint8_t* data() const { return buffer_.data(); }
    std::size_t end() const { return end_; }

    // Enters the bytes at pos into the tables (needs pos + 3 <= end()).
    void Insert(std::size_t pos) {
        const std::uint32_t word = Load32(pos);
        const auto p = static_cast<std::int32_t>(pos);
        const std::uint32_t h4 = Hash(word, kHash4Bits);
        prev_[pos & kPrevMask] = head4_[h4];
        head4_[h4] = p;
        head3_[Hash(word & 0xFFFFFF, kHash3Bits)] = p;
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

        // The three-byte table's entry from before pos was entered (InsertForSearch).
        if (const std::int32_t c3 = head3_before_; c3 >= limit && c3 >= 0) {
            const std::uint8_t* const there = &buffer_[static_cast<std::size_t>(c3)];
            const std::size_t len = CommonLength(there, here, max_length);
            if (len >= kMinMatch) {
                best_len = len;
                out[count++] = {len, pos - static_cast<std::size_t>(c3)};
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
        head3_before_ = head3_[Hash(Load32(pos) & 0xFFFFFF, kHash3Bits)];
        Insert(pos);
    }

  private:
    // Chain slots: twice the window, so the slot of a position a full window back is not yet
    // overwritten when the search reaches it.
    static constexpr std::size_t kPrevSize = 2 * kWindowSize;
    static constexpr std::size_t kPrevMask = kPrevSize - 1;
    static constexpr int kHash4Bits = 15;
    static constexpr int kHash3Bits = 14;
    static constexpr std::int32_t kNone = INT32_MIN / 2;

    std::uint32_t Load32(std::size_t pos) const {
        std::uint32_t v;
        std::memcpy(&v, &buffer_[pos], sizeof v);
        return v;
    }

    static std::uint32_t Hash(std::uint32_t v, int bits) {
        return (v * 2654435761u) >> (32 - bits);  // golden-ratio multiplier spreads the bytes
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
    std::vector<std::int32_t> head4_;
    std::vector<std::int32_t> prev_;
    std::vector<std::int32_t> head3_;
    std::int32_t head3_before_ = kNone;
};

}  // namespace morvik::archiver::lh5
