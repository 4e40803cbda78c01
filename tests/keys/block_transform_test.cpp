/*
 * Checks the block transform in two stages. Small blocks worked out by hand first pin down
 * EncryptBlock, the plain definition; the random tests then use it as the reference for BlockKey,
 * whose loops must give the same bytes for single blocks and for runs. DecryptBlock and the
 * BlockKey decryption are checked by getting the plain bytes back. A mistake in the plain
 * definition would therefore have to be caught by the hand-worked cases.
 */
#include "keys/block_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace morvik::keys {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(EncryptBlock, ReversesThenAddsTheKeyCycleIncludingItsNul) {
    // Key "AB" (L = 2): the cycle is 'A', 'B', 0, 'A', ...; the third byte after the
    // reversal is the NUL's turn and stays as it is.
    Bytes block = {1, 2, 3, 4, 5};
    EncryptBlock(block, "AB");
    EXPECT_EQ(block, (Bytes{5 + 'A', 4 + 'B', 3, 2 + 'A', 1 + 'B'}));
}

TEST(EncryptBlock, WrapsBytesModulo256) {
    // 0xF0 + 0x41 = 0x131, of which the low byte 0x31 remains.
    Bytes block = {0xF0};
    EncryptBlock(block, "A");
    EXPECT_EQ(block, Bytes{0x31});
}

TEST(EncryptBlock, EmptyKeyOnlyReverses) {
    Bytes block = {1, 2, 3};
    EncryptBlock(block, "");
    EXPECT_EQ(block, (Bytes{3, 2, 1}));
}

TEST(EncryptBlock, KeyEndsAtItsFirstNul) {
    Bytes a = {9, 8, 7, 6};
    Bytes b = a;
    // The explicit length 4 keeps the NUL and the 'Z' in the string; a bare literal would end at
    // the NUL and compare "XY" with itself. Four bytes are the shortest block that shows a
    // difference: the cycle X, Y, 0 gives the fourth byte 'X' again, where a key read to its end
    // would give 'Z'.
    EncryptBlock(a, std::string("XY\0Z", 4));
    EncryptBlock(b, "XY");
    EXPECT_EQ(a, b);
}

// A loop added to BlockLoops is tested only once it is listed here; those the processor lacks are
// skipped at run time.
constexpr BlockLoops kEveryLoop[] = {BlockLoops::kScalar, BlockLoops::kSsse3, BlockLoops::kAvx2,
                                     BlockLoops::kAvx512};

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    // The distribution runs over int because the standard does not allow it for character-sized
    // types.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(rng));
    }
    return bytes;
}

std::string RandomKey(std::mt19937& rng, std::size_t length) {
    // The range leaves out NUL, which would end the key early and shorten the cycle under test.
    std::uniform_int_distribution<int> printable(0x21, 0x7E);
    std::string key(length, ' ');
    for (char& ch : key) {
        ch = static_cast<char>(printable(rng));
    }
    return key;
}

// Each loop the processor has against the plain definition, at every length a key allows;
// the vector loops take different paths under 16, 32 and 64 bytes and at each multiple.
TEST(BlockTransform, EveryLoopRoundTripsEveryLengthUpTo1024WithRandomKeys) {
    for (const BlockLoops loops : kEveryLoop) {
        if (!HasBlockLoops(loops)) {
            continue;
        }
        SCOPED_TRACE(static_cast<int>(loops));
        // Seeding inside the loop gives each kind of loop the same keys and data, and makes a
        // failure repeatable.
        std::mt19937 rng(1234);
        for (std::size_t n = 0; n <= kMaxStreamBlock; ++n) {
            // Key lengths run from 1 to 31 and start over: n = 30 gives 31, n = 31 gives 1. Block
            // and key lengths thus meet in changing combinations.
            const std::string key = RandomKey(rng, 1 + n % 31);
            const BlockKey fast_key(key, loops);
            const Bytes plain = RandomBytes(rng, n);

            Bytes block = plain;
            EncryptBlock(block, key);
            // At n = 0 the vectors are empty and data() may be null, so a length of zero has to be
            // accepted with such pointers.
            Bytes fast(n);
            fast_key.Encrypt(plain.data(), fast.data(), n);
            ASSERT_EQ(fast, block) << "length " << n;

            Bytes restored(n);
            fast_key.Decrypt(block.data(), restored.data(), n);
            ASSERT_EQ(restored, plain) << "length " << n;
            DecryptBlock(block, key);
            ASSERT_EQ(block, plain) << "length " << n;
        }
    }
}

// A run of blocks is the blocks one after another, and touches no byte past its end.
TEST(BlockTransform, EveryLoopTransformsARunAsItsBlocksOneByOne) {
    // Odd lengths also shift where the following blocks start: in the fourth run the offsets are
    // 0, 32, 95, 159 and so on. The empty run and the zero-length block must pass without moving
    // anything.
    const std::vector<std::vector<std::size_t>> runs = {
        {},
        {1},
        {64, 64, 64},
        {32, 63, 64, 65, 127, 128, 129, 252},  // around the vector widths
        {0, 17, 1024, 3, 255, 256, 257},
    };
    for (const BlockLoops loops : kEveryLoop) {
        if (!HasBlockLoops(loops)) {
            continue;
        }
        std::mt19937 rng(99);
        for (const std::vector<std::size_t>& lengths : runs) {
            SCOPED_TRACE(testing::Message() << "loops " << static_cast<int>(loops) << ", "
                                            << lengths.size() << " blocks");
            const std::string key = RandomKey(rng, 24);
            std::size_t total = 0;
            for (const std::size_t n : lengths) {
                total += n;
            }
            const Bytes plain = RandomBytes(rng, total);
            Bytes expected = plain;
            std::size_t at = 0;
            for (const std::size_t n : lengths) {
                // Reversal and key cycle start afresh in each block, so three blocks of 64 are not
                // the same as one of 192.
                EncryptBlock(std::span(expected).subspan(at, n), key);
                at += n;
            }

            constexpr std::uint8_t kGuard = 0xA5;
            const BlockKey fast_key(key, loops);
            // 64 guard bytes are one full AVX-512 register, so a whole-register store starting at
            // or before the end still lands in the buffer and shows up as a changed guard.
            Bytes encrypted(total + 64, kGuard);
            fast_key.EncryptRun(plain.data(), encrypted.data(), lengths);
            EXPECT_EQ(Bytes(encrypted.begin(), encrypted.begin() + total), expected);
            EXPECT_EQ(Bytes(encrypted.begin() + total, encrypted.end()), Bytes(64, kGuard));

            Bytes restored(total + 64, kGuard);
            // Starts from expected and not from encrypted, so a wrong EncryptRun does not show up
            // as a decryption failure too.
            fast_key.DecryptRun(expected.data(), restored.data(), lengths);
            EXPECT_EQ(Bytes(restored.begin(), restored.begin() + total), plain);
            EXPECT_EQ(Bytes(restored.begin() + total, restored.end()), Bytes(64, kGuard));
        }
    }
}

}  // namespace
}  // namespace morvik::keys
