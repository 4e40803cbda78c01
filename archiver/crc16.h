#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvik::archiver {

// CRC-16/ARC as LHA uses it for file data and headers: polynomial 0x8005 processed reflected
// (0xA001), initial value 0, no final XOR. Feed data in pieces by passing the previous value.
std::uint16_t Crc16(std::span<const std::uint8_t> data, std::uint16_t crc = 0);

}  // namespace morvik::archiver
