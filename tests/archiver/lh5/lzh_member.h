#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::archiver::testing {

// A one-member LHA archive around an already compressed stream: a level-2 header (OS 'M',
// header CRC in extended header 0x00, the name in 0x01), the data, then the end marker.
std::vector<std::uint8_t> WrapMember(std::span<const std::uint8_t> packed,
                                     std::span<const std::uint8_t> original,
                                     std::string_view method = "-lh5-",
                                     std::string_view name = "data.bin",
                                     std::uint32_t mtime = 0x65937D26);

// What libarchive made of an archive in memory: the first member's bytes, or its error.
struct Decoded {
    bool ok = false;
    std::string error;
    std::vector<std::uint8_t> data;
};
Decoded DecodeWithLibarchive(std::span<const std::uint8_t> archive);

// The encoder's whole output for input, fed in pieces of chunk bytes.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> input, std::size_t chunk,
                                   unsigned threads = 2);

}  // namespace morvik::archiver::testing
