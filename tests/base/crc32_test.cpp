/*
 * Compares Crc32 with zlib's crc32 on pseudo-random bytes, over short runs at three offsets and
 * over a few long ones. A last test feeds one buffer in pieces, where the result of one call is
 * the start value of the next. The generators have fixed seeds, so a failure repeats.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace morvik::base {
namespace {

TEST(Crc32, EqualsZlibForEveryLengthOffsetAndStartValue) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> data(4096 + 16);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(rng());
    }
    for (std::size_t size = 0; size <= 1100; ++size) {
        for (const std::size_t offset : {0u, 1u, 13u}) {
            // Sizes divisible by 3 start from 0, as a fresh checksum does; the others start from a
            // random value, as a continued one would.
            const auto start = static_cast<std::uint32_t>(size % 3 == 0 ? 0 : rng());
            ASSERT_EQ(Crc32(start, data.data() + offset, size),
                      ::crc32(start, data.data() + offset, static_cast<uInt>(size)))
                << "size " << size << " offset " << offset;
        }
    }
    EXPECT_EQ(Crc32(0, reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

// Long runs go through the widest folding loop many times before the narrower ones finish.
TEST(Crc32, EqualsZlibForLongRuns) {
    std::mt19937 rng(29);
    // The extra 64 bytes are exactly what the largest size needs at offset 64.
    std::vector<std::uint8_t> data((1 << 20) + 64);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(rng());
    }
    for (const std::size_t size :
         {std::size_t{2047}, std::size_t{4096}, std::size_t{65536 + 17}, std::size_t{1} << 20}) {
        for (const std::size_t offset : {0u, 5u, 64u}) {
            ASSERT_EQ(Crc32(0x12345678, data.data() + offset, size),
                      ::crc32(0x12345678, data.data() + offset, static_cast<uInt>(size)))
                << "size " << size << " offset " << offset;
        }
    }
}

TEST(Crc32, ContinuesAcrossPieces) {
    std::vector<std::uint8_t> data(100000, 0x5A);
    const std::uint32_t whole = Crc32(0, data.data(), data.size());
    std::uint32_t pieces = 0;
    for (std::size_t pos = 0; pos < data.size(); pos += 777) {
        // 100000 is 128 * 777 + 544, so the last piece is cut to 544 bytes.
        pieces = Crc32(pieces, data.data() + pos, std::min<std::size_t>(777, data.size() - pos));
    }
    EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace morvik::base
