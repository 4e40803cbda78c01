#include "archiver/lh5/code_lengths.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace morvik::archiver::lh5 {

void LimitedCodeLengths(std::span<const std::uint32_t> freq, int max_length,
                        std::span<std::uint8_t> lengths) {
    assert(lengths.size() >= freq.size());
    assert(max_length >= 1 && max_length <= 30);
    std::fill(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(freq.size()), 0);

    // Used symbols, lightest first; ties by symbol so the result does not depend on the sort.
    std::vector<std::uint32_t> leaves;
    for (std::size_t i = 0; i < freq.size(); ++i) {
        if (freq[i] != 0) {
            leaves.push_back(static_cast<std::uint32_t>(i));
        }
    }
    const std::size_t n = leaves.size();
    if (n < 2) {
        return;
    }
    assert(n <= (std::size_t{1} << max_length));
    std::sort(leaves.begin(), leaves.end(), [&](std::uint32_t a, std::uint32_t b) {
        return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
    });

    // Package-merge, from the deepest level up. Each level's list merges the leaves with the
    // pairs ("packages") of the level below; at most 2n-2 items of any level can ever be
    // selected, so longer lists are cut there. For every item only "leaf or package" is kept:
    // the selected prefix of a level consists of its first leaves and its first packages,
    // which is all the walk back needs.
    const std::size_t keep = 2 * n - 2;
    const auto levels = static_cast<std::size_t>(max_length);
    std::vector<std::uint8_t> is_leaf(levels * keep);
    std::vector<std::uint64_t> below;  // weights of the level below, in list order
    std::vector<std::uint64_t> current;
    below.reserve(keep);
    current.reserve(keep);
    for (std::size_t level = levels; level-- > 0;) {
        current.clear();
        std::uint8_t* flags = &is_leaf[level * keep];
        std::size_t leaf = 0;
        std::size_t pair = 0;
        const std::size_t pairs = below.size() / 2;
        while (current.size() < keep && (leaf < n || pair < pairs)) {
            const std::uint64_t package =
                pair < pairs ? below[2 * pair] + below[2 * pair + 1] : UINT64_MAX;
            if (leaf < n && freq[leaves[leaf]] <= package) {
                flags[current.size()] = 1;
                current.push_back(freq[leaves[leaf++]]);
            } else {
                flags[current.size()] = 0;
                current.push_back(package);
                ++pair;
            }
        }
        std::swap(below, current);
    }

    // Walk back down: a leaf gains one bit of length for every level that selects it.
    std::size_t selected = keep;
    for (std::size_t level = 0; level < levels && selected > 0; ++level) {
        const std::uint8_t* flags = &is_leaf[level * keep];
        std::size_t leaf_count = 0;
        for (std::size_t i = 0; i < selected; ++i) {
            leaf_count += flags[i];
        }
        for (std::size_t i = 0; i < leaf_count; ++i) {
            ++lengths[leaves[i]];
        }
        selected = 2 * (selected - leaf_count);
    }
}

void CanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    assert(codes.size() >= lengths.size());
    std::array<std::uint32_t, 33> count{};
    for (const std::uint8_t len : lengths) {
        ++count[len];
    }
    count[0] = 0;
    std::array<std::uint32_t, 33> next{};
    std::uint32_t code = 0;
    for (std::size_t len = 1; len < next.size(); ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        codes[i] = lengths[i] != 0 ? static_cast<std::uint16_t>(next[lengths[i]]++) : 0;
    }
}

}  // namespace morvik::archiver::lh5
