/*
 * Drives the encoder with generated inputs and judges its output by reading it back: a strict test
 * decoder checks the bare stream and reports its match statistics, and libarchive then reads the
 * same stream wrapped as an archive member. The inputs come from seeded generators, so a failing
 * case can be run again. Most tests go through the Compress helper with a chosen write size and,
 * where it matters, a thread count. Those about packed_size and sink failures build an encoder
 * over a sink of their own, because they need to see the state between Write and Finish or the
 * exception itself.
 */
#include "archiver/lh5/lh5_encoder.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archiver/lh5/lzh_member.h"
#include "archiver/lh5/strict_decoder.h"
#include "support/random_bytes.h"

namespace morvik::archiver {
namespace {

using Bytes = std::vector<std::uint8_t>;
using morvik::testing::RandomByteVector;

// Text-like data: words from a small vocabulary with a skewed choice, lines of varying
// length; it compresses like prose or source code.
Bytes PseudoText(std::size_t n, unsigned seed) {
    static const char* const kWords[] = {"the",   "window", "match",   "of",    "and",    "static",
                                         "const", "return", "int",     "block", "symbol", "to",
                                         "a",     "length", "table",   "code",  "header", "while",
                                         "for",   "size_t", "archive", "in",    "is",     "data"};
    // The sequence of mt19937 is fixed by the standard but that of geometric_distribution is not,
    // so the text can differ between standard libraries. Tests on it should use bounds, not exact
    // packed sizes.
    std::mt19937 rng(seed);
    // Index 0 is drawn 15% of the time and each later one 0.85 times as often as the one before.
    // Draws past the 24 words wrap round through the modulo below.
    std::geometric_distribution<int> pick(0.15);
    Bytes out;
    // The last pass starts at n - 1 bytes at most and adds up to 13: a word of 7, a separator and
    // 5 digits. The 16 spare bytes therefore rule out a reallocation.
    out.reserve(n + 16);
    while (out.size() < n) {
        const char* w = kWords[static_cast<std::size_t>(pick(rng)) % std::size(kWords)];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        out.push_back(rng() % 9 == 0 ? '\n' : ' ');
        if (rng() % 50 == 0) {
            // No separator follows the number, so the next word runs straight on from it.
            const std::string number = std::to_string(rng() % 100000);
            out.insert(out.end(), number.begin(), number.end());
        }
    }
    // Cuts the overshoot, possibly in the middle of a word, so that callers get exactly n bytes.
    out.resize(n);
    return out;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct RoundTripCase {
    std::string name;
    // A function rather than the bytes, so that the large inputs are built when their test runs
    // and not when the suite is registered.
    std::function<Bytes()> make;
    std::vector<std::size_t> chunks;  // Write sizes to try
};

// Test names show the case; this keeps failure messages short too.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, LibarchiveRestoresTheInput) {
    const RoundTripCase& c = GetParam();
    const Bytes input = c.make();
    Bytes first;
    for (const std::size_t chunk : c.chunks) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        const Bytes packed = testing::Compress(input, chunk);
        // The output depends on the data only, not on how it was handed over.
        if (first.empty()) {
            // An empty result leaves `first` empty, so this branch would be taken again for a
            // further chunk size; the check for empty input below covers that case.
            first = packed;
        } else {
            EXPECT_EQ(packed, first);
        }
        if (input.empty()) {
            EXPECT_TRUE(packed.empty());
            continue;
        }
        // The strict decoder goes first: it takes streams of any length, while the libarchive
        // check is skipped for very short ones.
        const auto strict = testing::StrictDecode(packed, input.size());
        ASSERT_TRUE(strict.ok) << strict.error;
        EXPECT_TRUE(strict.data == input);
        if (packed.size() < Lh5Encoder::kMinReadablePackedSize) {
            // Beyond libarchive; such inputs are stored, not compressed.
            EXPECT_LT(input.size(), 32u);
            continue;
        }
        EXPECT_GE(strict.last_block_bits, 64u);
        const auto decoded = testing::DecodeWithLibarchive(testing::WrapMember(packed, input));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_EQ(decoded.data.size(), input.size());
        EXPECT_TRUE(decoded.data == input);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"Empty", [] { return Bytes{}; }, {1}},
        RoundTripCase{"OneByte", [] { return Bytes{0x42}; }, {1}},
        RoundTripCase{"ThreeEqualBytes",
                      [] {
                          // After the first literal only two bytes remain, fewer than the shortest
                          // match of 3, so this input has to be coded without matches.
                          return Bytes{7, 7, 7};
                      },
                      {1, 3}},
        RoundTripCase{
            "Hello4",
            [] { return Text("Hello, world!\nHello, world!\nHello, world!\nHello, world!\n"); },
            {1, 5, 64}},
        RoundTripCase{"LeadingSpaces",
                      [] { return Text(std::string(300, ' ') + "x" + std::string(20, ' ')); },
                      {1, 300}},
        RoundTripCase{
            "RandomIncompressible", [] { return RandomByteVector(100'000, 1); }, {4093, 1 << 20}},
        RoundTripCase{"RandomOverManyBlocks", [] { return RandomByteVector(200'000, 2); }, {65536}},
        RoundTripCase{"Zeros", [] { return Bytes(1 << 20, 0); }, {1000, 1 << 20}},
        RoundTripCase{"ShortPeriod",
                      [] {
                          Bytes b;
                          // The period is 5, but "ab" also recurs inside it at distance 3, so
                          // short matches compete with the long ones at distance 5.
                          for (int i = 0; i < 300'000; ++i)
                              b.push_back(static_cast<std::uint8_t>("abcab"[i % 5]));
                          return b;
                      },
                      {777}},
        RoundTripCase{
            "TextMultiMegabyte", [] { return PseudoText(3 << 20, 3); }, {1 << 16, 1'000'003}},
        RoundTripCase{"TextThenRandomThenText",
                      [] {
                          // The symbol statistics change sharply twice, at 150,000 and 300,000
                          // bytes. The tail has its own seed, so it is not a copy of the head.
                          Bytes b = PseudoText(150'000, 4);
                          Bytes r = RandomByteVector(150'000, 5);
                          b.insert(b.end(), r.begin(), r.end());
                          Bytes tail = PseudoText(150'000, 6);
                          b.insert(b.end(), tail.begin(), tail.end());
                          return b;
                      },
                      {8191}}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(Lh5Encoder, ReachesBackExactlyOneWindow) {
    // A random run repeated at distance 8192 can be copied; at 8193 it cannot.
    auto repeat_at = [](std::size_t distance) {
        Bytes b = RandomByteVector(distance, 11);
        b.insert(b.end(), b.begin(), b.begin() + 2000);
        return b;
    };
    const Bytes near = repeat_at(8192);
    const Bytes far = repeat_at(8193);
    const Bytes packed_near = testing::Compress(near, 4096);
    const Bytes packed_far = testing::Compress(far, 4096);
    // The 2000 repeated bytes fit in 8 matches of up to 256 bytes when in reach, but cost about
    // 2000 bytes as literals otherwise. A required gap of 1900 leaves some 100 bytes for coding
    // the matches.
    EXPECT_LT(packed_near.size() + 1900, packed_far.size());
    const auto strict = testing::StrictDecode(packed_near, near.size());
    ASSERT_TRUE(strict.ok) << strict.error;
    // The size alone would not show which distance was used; this pins the limit itself, so an
    // encoder stopping at 8191 fails.
    EXPECT_EQ(strict.farthest_match, 8192u);
    for (const auto& [input, packed] : {std::pair{near, packed_near}, std::pair{far, packed_far}}) {
        const auto decoded = testing::DecodeWithLibarchive(testing::WrapMember(packed, input));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_TRUE(decoded.data == input);
    }
}

TEST(Lh5Encoder, LongRunsCostAboutOneBitPerLongestMatch) {
    // 1 MiB of one byte: 4096 matches of 256 bytes, each coded in one bit, plus tables.
    const Bytes zeros(1 << 20, 0);
    const Bytes packed = testing::Compress(zeros, 1 << 16);
    // 4096 bits are 512 bytes, so the limit is 576. Strictly, the first byte must be a literal,
    // which leaves 4095 full matches and one of 255.
    EXPECT_LE(packed.size(), (1 << 20) / 256 / 8 + 64);
    const auto strict = testing::StrictDecode(packed, zeros.size());
    ASSERT_TRUE(strict.ok) << strict.error;
    EXPECT_EQ(strict.longest_match, 256u);
    EXPECT_TRUE(strict.data == zeros);
}

TEST(Lh5Encoder, PackedSizeCountsOnlyWhatTheSinkReceived) {
    Bytes got;
    struct Sink : ByteSink {
        // Has to be set before the encoder first writes, since Write dereferences it unchecked.
        Bytes* out;
        void Write(const std::uint8_t* data, std::size_t n) override {
            out->insert(out->end(), data, data + n);
        }
    } sink;
    sink.out = &got;
    Lh5Encoder encoder(sink);
    const Bytes input = PseudoText(500'000, 8);
    encoder.Write(input);
    // Checked before Finish, while the encoder may still hold input back: the count must match
    // what has already reached the sink, not what is pending.
    EXPECT_EQ(encoder.packed_size(), got.size());
    encoder.Finish();
    EXPECT_EQ(encoder.packed_size(), got.size());
    EXPECT_LT(got.size(), input.size() / 2);
    EXPECT_THROW(encoder.Write(input), std::logic_error);
}

TEST(Lh5Encoder, OutputDoesNotDependOnTheThreadCount) {
    // Several parse jobs of text and noise; one thread parses them in turn, more in parallel.
    Bytes input = PseudoText(300'000, 12);
    const Bytes noise = RandomByteVector(70'000, 13);
    input.insert(input.end(), noise.begin(), noise.end());
    // The single-threaded result is the reference. As the others must equal it byte for byte,
    // decoding this one below vouches for them all.
    const Bytes one = testing::Compress(input, 1 << 16, 1);
    for (const unsigned threads : {2u, 3u, 5u}) {
        EXPECT_EQ(testing::Compress(input, 1 << 16, threads), one) << threads << " threads";
    }
    const auto decoded = testing::DecodeWithLibarchive(testing::WrapMember(one, input));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.data == input);
}

TEST(Lh5Encoder, ASinkFailureReachesTheCaller) {
    // The sink gives up after some output; the error comes out of Write or Finish, and the
    // encoder (with its threads) can still be destroyed.
    struct FailingSink : ByteSink {
        std::size_t left;
        void Write(const std::uint8_t*, std::size_t n) override {
            // A piece that does not fit is refused whole, and `left` stays as it was.
            if (n > left) {
                throw std::runtime_error("disk full");
            }
            left -= n;
        }
    };
    const Bytes input = RandomByteVector(1 << 20, 14);
    // With 0 the first non-empty piece fails. With 100,000 some output can pass first, and 1 MiB
    // of noise cannot be packed small enough to fit.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{100'000}}) {
        // Declared before the encoder, so it is destroyed after it and the encoder's reference
        // stays valid throughout.
        FailingSink sink;
        sink.left = capacity;
        Lh5Encoder encoder(sink, 3);
        EXPECT_THROW(
            {
                encoder.Write(input);
                encoder.Finish();
            },
            std::runtime_error);
    }
}

// Bytes drawn uniformly from the first `symbols` values: 8 bits of entropy for 256, less below.
Bytes RandomOver(std::size_t n, unsigned symbols, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (std::uint8_t& b : out) {
        // `symbols` must be from 1 to 256: zero would divide by zero, and larger values would be
        // folded by the cast.
        b = static_cast<std::uint8_t>(rng() % symbols);
    }
    return out;
}

// Each case with what the encoder makes of it whole, so that a judgement that could lose
// more than a sliver shows as such.
TEST(Lh5Encoder, JudgesOnlyDataWithNothingToGainAsSuch) {
    struct Case {
        const char* name;
        Bytes data;
        bool can_gain;
    };
    Bytes repeated = RandomByteVector(6000, 21);
    repeated.insert(repeated.end(), repeated.begin(), repeated.begin() + 6000);
    // A quarter of zeros brings the entropy down to about 6.8 bits a byte, so literal coding alone
    // gains here, without any matches.
    Bytes sparse = RandomByteVector(1 << 16, 22);
    for (std::size_t i = 0; i < sparse.size(); i += 4) {
        sparse[i] = 0;
    }
    // The two limited alphabets lie on either side of the line. 250 values carry 7.97 bits a byte,
    // or 99.6% of the size, just above the 0.995 tested below; 200 values carry 7.64 bits, about
    // 95.5%, which is worth having.
    const Case cases[] = {
        {"random", RandomByteVector(1 << 20, 20), false},
        {"random over 250 values", RandomOver(1 << 16, 250, 23), false},
        {"random over 200 values", RandomOver(1 << 16, 200, 24), true},
        {"random with a repeat in the window", repeated, true},
        {"random with every fourth byte zero", sparse, true},
        {"text", PseudoText(1 << 16, 25), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lh5Encoder::CanGain(c.data), c.can_gain) << c.name;
        const double packed = static_cast<double>(testing::Compress(c.data, 1 << 16, 1).size()) /
                              static_cast<double>(c.data.size());
        if (c.can_gain) {
            EXPECT_LT(packed, 1.0) << c.name;
        } else {
            // What storing gives up: at most a sliver.
            EXPECT_GT(packed, 0.995) << c.name;
        }
    }
    // Too short to judge: compressing it costs little and settles it.
    EXPECT_TRUE(Lh5Encoder::CanGain(RandomByteVector(Lh5Encoder::kMinJudgedBytes - 1, 26)));
}

// std::thread::hardware_concurrency counts the machine's processors; under taskset -c 0 the
// encoder must still start one thread only.
TEST(Lh5Encoder, DefaultThreadsFollowTheAffinityMask) {
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    int first = 0;
    // CPU 0 may be outside the mask, for instance in a container, and pinning to it would then
    // fail. A mask that was read successfully has at least one CPU, so the loop ends.
    while (!CPU_ISSET(first, &own)) {
        ++first;
    }
    unsigned pinned = 0;
    bool set = false;
    // An affinity call with pid 0 changes the calling thread only, so the pin ends with this
    // thread and later tests keep the full mask.
    std::thread t([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        set = ::sched_setaffinity(0, sizeof one, &one) == 0;
        pinned = Lh5Encoder::DefaultThreads();
    });
    // `set` and `pinned` are plain variables written by the thread; only the join makes reading
    // them here free of a race.
    t.join();
    ASSERT_TRUE(set);
    EXPECT_EQ(pinned, 1u);
    EXPECT_LE(Lh5Encoder::DefaultThreads(), static_cast<unsigned>(CPU_COUNT(&own)));
}

TEST(LzhMemberWrapper, ReproducesAndDecodesJlhaVectorV1) {
    // hello4.txt as jlha packed it (test vector V1), with the OS byte set to 'M'.
    const Bytes packed{0x00, 0x0f, 0x3b, 0x6d, 0x90, 0xca, 0x2b, 0xb0, 0x04, 0xae,
                       0xc0, 0x76, 0x03, 0x94, 0xfa, 0x4f, 0x91, 0x45, 0x93, 0x60,
                       0x4a, 0xc0, 0x52, 0xfc, 0xb4, 0xb8, 0x6f, 0xa0};
    const Bytes original = Text("Hello, world!\nHello, world!\nHello, world!\nHello, world!\n");
    const Bytes archive = testing::WrapMember(packed, original, "-lh5-", "hello4.txt");
    const Bytes header_start{0x2c, 0x00, '-',  'l',  'h',  '5',  '-',  0x1c, 0x00, 0x00, 0x00,
                             0x38, 0x00, 0x00, 0x00, 0x26, 0x7d, 0x93, 0x65, 0x20, 0x02, 0xfc,
                             0xd8, 0x4d, 0x05, 0x00, 0x00, 0xa4, 0x06, 0x0d, 0x00, 0x01};
    // Asserted before the comparison, because std::equal reads 32 bytes from `archive` without
    // checking its length.
    ASSERT_EQ(archive.size(), 73u);
    EXPECT_TRUE(std::equal(header_start.begin(), header_start.end(), archive.begin()));
    const auto decoded = testing::DecodeWithLibarchive(archive);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.data, original);
    // The test decoder reads jlha's stream too.
    const auto strict = testing::StrictDecode(packed, original.size());
    ASSERT_TRUE(strict.ok) << strict.error;
    EXPECT_EQ(strict.data, original);
    // The line is 14 bytes long and occurs four times: 14 literals, then one match of 42 at
    // distance 14 that overlaps its own output, make up the 56 bytes.
    EXPECT_EQ(strict.farthest_match, 14u);
    EXPECT_EQ(strict.longest_match, 42u);
}

}  // namespace
}  // namespace morvik::archiver
