#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvik::archiver {

// Largest member header we accept, extended headers included (bytes). Level 2 cannot exceed
// it anyway (its size field is 16 bits); for levels 1 and 3 it bounds what a reader buffers.
inline constexpr std::size_t kMaxHeaderBytes = 65535;

// OS ID written by MS-DOS and Windows tools; those store names in Shift-JIS.
inline constexpr std::uint8_t kOsMsDos = 'M';
inline constexpr std::uint8_t kOsAmiga = 'A';

// What one member header says, whatever its level.
struct MemberHeader {
    int level = 0;
    std::string method;                      // five characters, e.g. "-lh5-"
    std::uint64_t header_size = 0;           // bytes from the start of the member to its data
    std::uint64_t packed_size = 0;           // data bytes after the header
    std::uint64_t original_size = 0;         // bytes after decoding
    std::optional<std::uint16_t> file_crc;   // absent only in very old level-0 headers
    std::optional<std::uint8_t> os_id;       // levels 1 to 3
    std::vector<std::uint8_t> name;          // raw bytes up to any NUL; at level 0 the whole path
    bool name_is_dos_path = false;           // from the level-0/1 name field: backslashes separate
    std::vector<std::uint8_t> directory;     // raw bytes, 0xFF-separated (levels 1 to 3)
    std::optional<std::uint32_t> code_page;  // extended header 0x46
    std::optional<std::uint16_t> unix_mode;  // extended header 0x50, includes the type bits
    std::uint8_t dos_attribute = 0;          // levels 0/1 byte 19, or extended header 0x40

    std::uint64_t member_size() const { return header_size + packed_size; }
    bool is_directory() const { return method == "-lhd-"; }
};

// Amiga LhA writes some folder entries as -lh0- members with a path but no name: folders all
// the same, with nothing to extract.
inline bool IsAmigaFolderEntry(const MemberHeader& h) {
    return h.os_id == kOsAmiga && h.method == "-lh0-" && h.original_size == 0 && h.name.empty() &&
           !h.directory.empty();
}

enum class HeaderStatus {
    kOk,
    kEndOfArchive,  // no bytes left, or the 0x00 end marker
    kTruncated,     // the header continues past the bytes given
    kCorrupt,       // not a valid header; error says why
};

struct HeaderParse {
    HeaderStatus status = HeaderStatus::kCorrupt;
    MemberHeader header;
    std::string error;  // English, for kCorrupt and kTruncated
};

// Parses the member header at the start of bytes (levels 0 to 3). A pure function: it never
// reads outside bytes, verifies the level-0/1 checksum and any header CRC, and takes no
// position on whether the member's data is really present (the caller knows the file size).
// When kTruncated comes back and more of the archive exists, call again with more bytes, up
// to kMaxHeaderBytes.
HeaderParse ParseMemberHeader(std::span<const std::uint8_t> bytes);

}  // namespace morvik::archiver
