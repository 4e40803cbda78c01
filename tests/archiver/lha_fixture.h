#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archiver/archiver_test_support.h"

namespace morvik::archiver::testing {

// The modification time of every crafted member: 2024-01-02 03:04:06 UTC (at levels 0 and 1
// the same wall-clock time in the reader's time zone).
inline constexpr std::uint32_t kFixtureUnixTime = 0x65937D26;

// A member crafted field by field, for archives that tools other than ours would write and
// for damaged ones. Data is stored as given; the CRCs are correct unless broken on purpose.
struct FixtureMember {
    int level = 2;  // 0 to 3
    std::string method = "-lh0-";
    Bytes name;
    Bytes directory;  // levels 1 and 2: extended header 0x02, 0xFF-separated
    Bytes data;
    std::uint32_t original_size = 0;  // used when data is not the original (compressed fixtures)
    bool original_from_data = true;
    std::uint16_t original_crc = 0;  // likewise
    bool with_name = true;           // levels 2 and 3: extended header 0x01 is written
    std::uint8_t os_id = 'M';
    std::optional<std::uint32_t> code_page;
    std::optional<std::uint16_t> unix_mode;  // 0x50 at levels 1/2, the 'U' area at level 0
    bool with_header_crc = true;             // level 2: extended header 0x00
    bool break_file_crc = false;
    bool break_header_check = false;  // level 0/1 checksum or level 2 header CRC
    std::optional<std::uint32_t> packed_override;
};

Bytes BuildMember(const FixtureMember& m);
// The members one after another, then the 0x00 end marker.
Bytes BuildArchive(std::initializer_list<FixtureMember> members);

FixtureMember StoredFile(const std::string& name, const Bytes& data, int level = 2);
// The same data compressed with our -lh5- encoder.
FixtureMember CompressedFile(const std::string& name, const Bytes& data, int level = 2);

// A file as MacLHA stores it: a MacBinary header naming it, then the data fork and the resource
// fork, padded to 128 bytes. `modified` is seconds since 1904 (Mac OS time).
Bytes MacBinaryWrapped(const std::string& name, const Bytes& data, const Bytes& resource,
                       std::uint32_t modified = kFixtureUnixTime + 2082844800u);

// Rewrites the declared original size and file CRC of the level-2 member at the start of
// archive, keeping its header CRC valid: what a hostile writer does to make a member expand
// far past what it declares.
void SetDeclaredSize(Bytes& archive, std::uint32_t original_size, std::uint16_t file_crc);

}  // namespace morvik::archiver::testing
