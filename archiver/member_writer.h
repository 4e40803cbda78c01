#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archiver/lha_archiver.h"

namespace morvik::archiver {

// What WriteMember makes of a file's content, worked out in memory beforehand: a file that
// is added while this still describes it is written from here instead of being compressed
// again, with the same bytes as a result.
struct PackedMember {
    std::uint64_t size = 0;  // bytes of the content
    std::uint16_t crc = 0;
    bool stored = false;             // -lh0-: the content itself goes in
    std::vector<std::uint8_t> data;  // -lh5-: the compressed bytes; empty when stored
};

// Packs a content the way WriteMember does a file of that content.
PackedMember PackMember(std::span<const std::uint8_t> content);

// Largest content for PackMember: it is judged and read in one piece, as WriteMember reads it.
inline constexpr std::size_t kMaxPackedInMemory = (std::size_t{1} << 20) - 1;

// The file that becomes a new member.
struct MemberSource {
    int fd = -1;                     // open for reading, positioned at its start
    std::string path;                // for messages
    std::vector<std::uint8_t> name;  // bare name as stored, the file system's bytes
    std::uint32_t mtime = 0;         // Unix time, UTC
    std::uint64_t size = 0;          // expected size, for progress
    // This file's content packed beforehand, from a file of the same identity; used once its
    // size and CRC are read again and match, otherwise ignored.
    const PackedMember* packed = nullptr;
};

// Where the member goes: the archive, open for reading and writing, at `offset`: the end of
// its last member. What lies there (the end marker, junk after it) is overwritten.
struct MemberTarget {
    int fd = -1;
    std::string path;  // the archive's name, for messages
    std::uint64_t offset = 0;
};

struct WrittenMember {
    std::string method;          // "-lh0-" or "-lh5-"
    std::uint64_t size = 0;      // header and data (bytes)
    std::uint32_t original = 0;  // bytes of the file
    std::uint32_t packed = 0;
    std::uint16_t crc = 0;
    std::vector<std::uint8_t> header;  // as written
};

// Writes one complete level-2 member (header, then data) for source at target.offset,
// followed by the end marker, which ends the file. The data is compressed with -lh5- and
// streamed; when it would not be smaller than the file (and for an empty file), the member is
// rewritten stored (-lh0-). The header is written last, in one write, over the byte at
// target.offset: should the process die before, readers still stop there, at a 0x00 byte.
// size in the result counts the member alone, without the end marker. Throws ArchiveError;
// the caller restores what it overwrote.
WrittenMember WriteMember(const MemberSource& source, const MemberTarget& target,
                          const Progress& progress);

}  // namespace morvik::archiver
