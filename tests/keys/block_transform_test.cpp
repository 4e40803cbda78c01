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
    EncryptBlock(a, std::string("XY\0Z", 4));
    EncryptBlock(b, "XY");
    EXPECT_EQ(a, b);
}

TEST(BlockTransform, RoundTripsEveryLengthUpTo1024WithRandomKeys) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> printable(0x21, 0x7E);
    for (std::size_t n = 0; n <= 1024; ++n) {
        std::string key(1 + n % 31, ' ');
        for (char& ch : key) {
            ch = static_cast<char>(printable(rng));
        }
        Bytes plain(n);
        for (auto& b : plain) {
            b = static_cast<std::uint8_t>(byte(rng));
        }

        Bytes block = plain;
        EncryptBlock(block, key);
        Bytes fast(n);
        BlockKey(key).Encrypt(plain.data(), fast.data(), n);
        ASSERT_EQ(fast, block) << "length " << n;

        Bytes restored(n);
        BlockKey(key).Decrypt(block.data(), restored.data(), n);
        ASSERT_EQ(restored, plain) << "length " << n;
        DecryptBlock(block, key);
        ASSERT_EQ(block, plain) << "length " << n;
    }
}

}  // namespace
}  // namespace morvik::keys
