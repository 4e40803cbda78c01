#include "archiver/lh5/gain_probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "archiver/lh5/lh5_params.h"

namespace morvik::archiver::lh5 {

namespace {

constexpr int kHashBits = 13;
// Bits a match is priced at: -lh5- spends at least a length code and a distance code of a
// few bits each on one, and more than 12 on most; pricing lower only flatters the data.
constexpr double kMatchBits = 10.0;
// Bytes whose literals share one price list: about what one -lh5- block holds.
constexpr std::size_t kStretchBytes = 64 * 1024;

std::uint32_t Hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) |
                            (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

double EstimatedPackedFraction(std::span<const std::uint8_t> data) {
    const std::size_t n = data.size();
    if (n == 0) {
        return 1.0;
    }
    const std::uint8_t* const p = data.data();
    // Positions plus one, so that zero means empty.
    std::vector<std::uint32_t> latest(std::size_t{1} << kHashBits, 0);
    double bits = 0;
    std::size_t i = 0;
    while (i < n) {
        // Literals are priced per stretch, as -lh5- codes them per block.
        const std::size_t stretch_end = std::min(n, i + kStretchBytes);
        std::array<std::uint32_t, 256> literals{};
        std::uint32_t literal_count = 0;
        std::uint64_t matches = 0;
        while (i < stretch_end) {
            if (i + kMinMatch <= n) {
                const std::uint32_t h = Hash3(p + i);
                const std::uint32_t there = latest[h];
                latest[h] = static_cast<std::uint32_t>(i + 1);
                if (there != 0 && i - (there - 1) <= kWindowSize &&
                    std::memcmp(p + there - 1, p + i, kMinMatch) == 0) {
                    std::size_t len = kMinMatch;
                    const std::size_t most = std::min(kMaxMatch, n - i);
                    while (len < most && p[there - 1 + len] == p[i + len]) {
                        ++len;
                    }
                    ++matches;
                    i += len;
                    continue;
                }
            }
            ++literals[p[i]];
            ++literal_count;
            ++i;
        }
        bits += static_cast<double>(matches) * kMatchBits;
        for (const std::uint32_t c : literals) {
            if (c != 0) {
                const double share = static_cast<double>(c) / static_cast<double>(literal_count);
                bits -= static_cast<double>(c) * std::log2(share);
            }
        }
    }
    return bits / (8.0 * static_cast<double>(n));
}

}  // namespace morvik::archiver::lh5
