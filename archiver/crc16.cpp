/*
 * Computes the CRC eight bytes at a time from tables built at compile time, then finishes byte by
 * byte. Both loops advance the same CRC state, so how the data is split into calls does not change
 * the result.
 */
#include "archiver/crc16.h"

#include <array>

namespace morvik::archiver {

namespace {

// Slicing-by-8 tables: table[k][b] is the CRC of byte b followed by k zero bytes.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint16_t crc = static_cast<std::uint16_t>(b);
        // For b = 0x80, seven shifts bring the set bit down to bit 0 and the eighth gives 0xA001.
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        }
        t[0][b] = crc;
    }
    // A separate pass, because each step that appends a zero byte may look up any entry of t[0],
    // which must be complete first.
    for (unsigned b = 0; b < 256; ++b) {
        for (std::size_t k = 1; k < t.size(); ++k) {
            const std::uint16_t prev = t[k - 1][b];
            t[k][b] = static_cast<std::uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> data, std::uint16_t crc) {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    while (n >= 8) {
        // The 16-bit CRC reaches only into the first two bytes. p[0] has seven bytes after it and
        // so uses table 7, down to p[7] with table 0.
        const unsigned lo = static_cast<unsigned>((crc ^ p[0]) & 0xFF);
        const unsigned hi = static_cast<unsigned>(((crc >> 8) ^ p[1]) & 0xFF);
        crc = static_cast<std::uint16_t>(kTables[7][lo] ^ kTables[6][hi] ^ kTables[5][p[2]] ^
                                         kTables[4][p[3]] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^
                                         kTables[1][p[6]] ^ kTables[0][p[7]]);
        p += 8;
        n -= 8;
    }
    // Takes the last 0 to 7 bytes: 20 bytes make two rounds above and four here. Empty data
    // returns crc unchanged.
    while (n-- > 0) {
        crc = static_cast<std::uint16_t>(kTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8));
    }
    return crc;
}

}  // namespace morvik::archiver
