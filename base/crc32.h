#pragma once

#include <cstddef>
#include <cstdint>

namespace morvik::base {

// CRC-32 as zlib computes it (the IEEE polynomial, reflected, with the usual inversion),
// continued from a previous value: Crc32(Crc32(0, a), b) is the CRC of a followed by b. On
// processors with carry-less multiplication it folds 64 bytes per step (256 with the 512-bit
// form), several times faster than zlib's table method; the integrity tag of every encrypted
// file needs it at I/O speed.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace morvik::base
