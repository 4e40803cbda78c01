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
            const auto start = static_cast<std::uint32_t>(size % 3 == 0 ? 0 : rng());
            ASSERT_EQ(Crc32(start, data.data() + offset, size),
                      ::crc32(start, data.data() + offset, static_cast<uInt>(size)))
                << "size " << size << " offset " << offset;
        }
    }
    EXPECT_EQ(Crc32(0, reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

TEST(Crc32, ContinuesAcrossPieces) {
    std::vector<std::uint8_t> data(100000, 0x5A);
    const std::uint32_t whole = Crc32(0, data.data(), data.size());
    std::uint32_t pieces = 0;
    for (std::size_t pos = 0; pos < data.size(); pos += 777) {
        pieces = Crc32(pieces, data.data() + pos, std::min<std::size_t>(777, data.size() - pos));
    }
    EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace morvik::base
