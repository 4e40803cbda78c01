/*
 * Tests the length-limited code builder and the assignment of canonical codes. Each frequency
 * table runs through one parameterised test, which checks that the lengths form a complete code
 * within the limit and compares their cost with a plain Huffman cost computed here independently.
 * Separate tests cover tables with fewer than two used symbols and one code table worked out by
 * hand.
 */
#include "archiver/lh5/code_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace morvik::archiver::lh5 {
namespace {

// Total bits of an unrestricted Huffman code: the sum of all merged weights.
std::uint64_t HuffmanCost(const std::vector<std::uint32_t>& freq) {
    // std::greater puts the smallest weight on top. Each merge adds one bit to every symbol
    // beneath it, so the merged weights sum to the total bits: 1, 1, 2 merge to 2 and then 4, cost
    // 6, the same as lengths 2, 2, 1. With fewer than two used symbols the cost is 0.
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> queue;
    for (const std::uint32_t f : freq) {
        if (f != 0) {
            queue.push(f);
        }
    }
    std::uint64_t cost = 0;
    while (queue.size() > 1) {
        const std::uint64_t a = queue.top();
        queue.pop();
        const std::uint64_t b = queue.top();
        queue.pop();
        cost += a + b;
        queue.push(a + b);
    }
    return cost;
}

std::uint64_t Cost(const std::vector<std::uint32_t>& freq, const std::vector<std::uint8_t>& len) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < freq.size(); ++i) {
        cost += std::uint64_t{freq[i]} * len[i];
    }
    return cost;
}

// Fibonacci weights make a Huffman tree as deep as it can be: n symbols need a longest code of n -
// 1 bits, so 22 give 21 and 12 give 11. The result has at least two entries even for a smaller n.
std::vector<std::uint32_t> Fibonacci(int n) {
    std::vector<std::uint32_t> f{1, 1};
    while (static_cast<int>(f.size()) < n) {
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    }
    return f;
}

// About a third of the symbols unused, the rest between min and max.
std::vector<std::uint32_t> RandomFrequencies(std::size_t n, std::uint32_t min, std::uint32_t max,
                                             unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> f(n);
    for (auto& x : f) {
        // Both ends are included: 100 to 1000 gives 901 values. A min of at least 1 keeps the used
        // symbols from turning into unused ones.
        x = rng() % 3 == 0 ? 0 : min + rng() % (max - min + 1);
    }
    return f;
}

struct LimitCase {
    std::string name;
    std::vector<std::uint32_t> freq;
    int limit;
    bool limit_binds;  // whether plain Huffman would exceed the limit
};

// Test names show the case; this keeps failure messages short too.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class LimitedCodeLengthsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitedCodeLengthsTest, CompleteWithinLimitAndOptimal) {
    const LimitCase& c = GetParam();
    // 99 is above every limit used here, so an entry the function leaves unwritten fails the
    // checks below.
    std::vector<std::uint8_t> len(c.freq.size(), 99);
    LimitedCodeLengths(c.freq, c.limit, len);

    // Kraft sum in units of 2^-limit must be exactly 1; unused symbols get nothing.
    std::uint64_t kraft = 0;
    int longest = 0;
    for (std::size_t i = 0; i < c.freq.size(); ++i) {
        if (c.freq[i] == 0) {
            EXPECT_EQ(len[i], 0) << "symbol " << i;
            continue;
        }
        ASSERT_GE(len[i], 1) << "symbol " << i;
        ASSERT_LE(len[i], c.limit) << "symbol " << i;
        // Two symbols of length 1 at limit 16 add 2^15 each and reach 2^16 exactly. The assertion
        // on the limit above also keeps the shift count from going negative.
        kraft += std::uint64_t{1} << (c.limit - len[i]);
        longest = std::max<int>(longest, len[i]);
    }
    EXPECT_EQ(kraft, std::uint64_t{1} << c.limit);

    // A more frequent symbol never gets a longer code.
    for (std::size_t i = 0; i < c.freq.size(); ++i) {
        for (std::size_t j = 0; j < c.freq.size(); ++j) {
            // Equal frequencies are left out because their lengths may differ: 19 equal symbols
            // need 13 codes of 4 bits and 6 of 5 bits to fill the code.
            if (c.freq[i] != 0 && c.freq[i] > c.freq[j] && c.freq[j] != 0) {
                EXPECT_LE(len[i], len[j]) << i << " vs " << j;
            }
        }
    }

    const std::uint64_t huffman = HuffmanCost(c.freq);
    // When plain Huffman would go deeper than the limit, the limited code must use the full limit
    // and cost more; otherwise it must cost exactly the same, even if the individual lengths
    // differ.
    if (c.limit_binds) {
        EXPECT_EQ(longest, c.limit);
        EXPECT_GT(Cost(c.freq, len), huffman);
    } else {
        EXPECT_EQ(Cost(c.freq, len), huffman);
    }
}

// ExactlyFull is the tightest fit: 16 symbols take all 16 codes of 4 bits, with none to spare.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, LimitedCodeLengthsTest,
    ::testing::Values(LimitCase{"TwoSymbols", {0, 5, 0, 9}, 16, false},
                      LimitCase{"EqualPowerOfTwo", std::vector<std::uint32_t>(256, 7), 16, false},
                      LimitCase{"EqualNotPowerOfTwo", std::vector<std::uint32_t>(19, 3), 16, false},
                      LimitCase{"Skewed", {1000, 1, 1, 2, 3, 500, 0, 0, 40}, 16, false},
                      LimitCase{"FibonacciUnlimited", Fibonacci(22), 21, false},
                      LimitCase{"FibonacciLimited16", Fibonacci(22), 16, true},
                      LimitCase{"FibonacciLimited7", Fibonacci(12), 7, true},
                      LimitCase{"ExactlyFull", std::vector<std::uint32_t>(16, 1), 4, false},
                      LimitCase{"Random510", RandomFrequencies(510, 100, 1000, 1), 16, false},
                      LimitCase{"Random510Small", RandomFrequencies(510, 1, 3, 2), 16, false}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(LimitedCodeLengths, FewerThanTwoUsedSymbolsGetNoBits) {
    for (const std::vector<std::uint32_t>& freq :
         {std::vector<std::uint32_t>{0, 0, 0}, std::vector<std::uint32_t>{0, 42, 0}}) {
        // Even a single used symbol gets length 0, not 1; the filler of 99 shows that the zeros
        // were written.
        std::vector<std::uint8_t> len(freq.size(), 99);
        LimitedCodeLengths(freq, 16, len);
        EXPECT_EQ(len, std::vector<std::uint8_t>(freq.size(), 0));
    }
}

TEST(CanonicalCodes, ShorterFirstThenBySymbol) {
    // The T table of the jlha vector V1: sym6=0, sym0=100, sym1=101, sym2=110, sym4=1110,
    // sym5=1111.
    const std::vector<std::uint8_t> len{3, 3, 3, 0, 4, 4, 1};
    std::vector<std::uint16_t> codes(len.size());
    // Within a length codes count up, and a step to a longer length shifts left: after 0 for sym6
    // comes 1 shifted by two, 100; after 110 comes 111 shifted by one, 1110. The unused sym3 has
    // length 0 and takes no code, so its entry is 0.
    CanonicalCodes(len, codes);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0b100, 0b101, 0b110, 0, 0b1110, 0b1111, 0b0}));
}

}  // namespace
}  // namespace morvik::archiver::lh5
