/*
 * Reads and writes integers byte by byte, so the result depends neither on the machine's byte
 * order nor on the alignment of the position. The 64-bit forms are built from two 32-bit ones, low
 * half first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvik::base {

// Little-endian integers, as LHA headers and the integrity tag store them. Callers check the
// bounds; these only assemble bytes.

inline std::uint16_t LoadLe16(std::span<const std::uint8_t> b, std::size_t at) {
    // The bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t LoadLe32(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened before its shift; as a plain int, 0x80 shifted by 24 would not fit.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::uint64_t LoadLe64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(LoadLe32(b, at)) |
           (static_cast<std::uint64_t>(LoadLe32(b, at + 4)) << 32);
}

inline void StoreLe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreLe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        // 0x12345678 is stored as 78 56 34 12.
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

inline void StoreLe64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
    StoreLe32(b, at, static_cast<std::uint32_t>(v));
    StoreLe32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace morvik::base
