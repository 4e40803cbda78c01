/*
 * Checks Crc16 against fixed values, then checks that a checksum can be continued: the result for
 * one piece, passed as the second argument, is the starting value for the next.
 */
#include "archiver/crc16.h"

#include <gtest/gtest.h>

#include <string>

#include "archiver/archiver_test_support.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ToBytes;

struct CheckValue {
    std::string text;
    std::uint16_t crc;
};

TEST(Crc16, MatchesPublishedCheckValues) {
    const CheckValue cases[] = {
        {"", 0x0000},
        {"123456789", 0xBB3D},
        {"Hello, world!\n", 0xF09B},
        {"Hello, world!\nHello, world!\nHello, world!\nHello, world!\n", 0xD8FC},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc16(ToBytes(c.text)), c.crc) << c.text;
    }
}

// The table-driven fast path and the byte-at-a-time tail must agree however data is split.
TEST(Crc16, PiecewiseEqualsWhole) {
    const Bytes data = testing::RandomBytes(1000, 7);
    const std::uint16_t whole = Crc16(data);
    // Splits at 0 and 1000 leave one piece empty, so an empty input must hand back its starting
    // value; 7, 8 and 9 lie on both sides of a multiple of eight.
    for (std::size_t split : {0u, 1u, 7u, 8u, 9u, 63u, 500u, 999u, 1000u}) {
        const std::span<const std::uint8_t> all(data);
        const std::uint16_t crc = Crc16(all.subspan(split), Crc16(all.first(split)));
        EXPECT_EQ(crc, whole) << "split at " << split;
    }
}

}  // namespace
}  // namespace morvik::archiver
