#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace morvik::archiver {

// Longest member name we write (bytes): LHa for Unix keeps paths under 1 KiB.
inline constexpr std::size_t kMaxNameBytes = 1023;

// The fields of one member that we write.
struct NewMember {
    std::span<const std::uint8_t> name;  // bare name, the file system's bytes
    std::string_view method;             // "-lh0-" or "-lh5-"
    std::uint32_t packed_size = 0;
    std::uint32_t original_size = 0;
    std::uint32_t mtime = 0;  // Unix time, UTC
    std::uint16_t file_crc = 0;
};

// A level-2 header as the widest range of readers accepts it: OS 'M', 0x20 at byte 19,
// extended headers 0x00 (header CRC) and 0x01 (name), plus 0x46 = 65001 when the name is
// UTF-8 beyond ASCII. Its length depends on the name only, so a placeholder written before
// the data can be overwritten in place once sizes and CRC are known. Throws
// std::invalid_argument when the name is empty or longer than kMaxNameBytes.
std::vector<std::uint8_t> BuildLevel2Header(const NewMember& member);

}  // namespace morvik::archiver
