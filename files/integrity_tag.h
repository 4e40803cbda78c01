#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files/encrypted_header.h"

namespace morvik::files {

// The integrity tag: 20 bytes that our writers put into the header's filler, right behind the
// check string's terminating zero, whenever they fit before the name field. Readers that know
// nothing of it never look at the filler, so files with a tag stay readable everywhere; files
// without one restore as they always did.
//   0   4  "MVK" and the version byte 0x01
//   4   8  length of the plain data, least significant byte first
//   12  4  CRC-32 of the plain data (zlib's), least significant byte first
//   16  4  CRC-32 of the tag's first 16 bytes
// The tag catches a wrong code whose check string happens to match, truncation and damage.
// It is no signature: anyone who holds the code can write a file with a valid tag.
// Writers put the tag in with the header, marked incomplete (length and CRC all ones, its own
// CRC valid), and fill in length and CRC once the data is written, so that a file of ours cut
// off while it was written is recognised as such. Readers that predate the mark see a valid
// tag whose length does not match the file, and refuse it just the same.
inline constexpr std::size_t kTagSize = 20;

struct IntegrityTag {
    std::uint64_t plain_length = 0;
    std::uint32_t plain_crc32 = 0;
};

// Where the tag goes in the header of a file for code that stores name, or nullopt when it
// does not fit (n + m > 221).
std::optional<std::size_t> TagOffset(std::string_view code, std::string_view name);

std::array<std::uint8_t, kTagSize> EncodeTag(const IntegrityTag& tag);
// The tag that goes in with the header, before the data's length and CRC are known.
std::array<std::uint8_t, kTagSize> EncodeIncompleteTag();

enum class TagState {
    kAbsent,   // no tag: restore as before
    kDamaged,  // the magic is there but the tag's own CRC does not match
    // The writer never filled in length and CRC: the file was cut off while it was written.
    kIncomplete,
    kPresent,
};

struct TagReading {
    TagState state = TagState::kAbsent;
    IntegrityTag tag;
};

// Looks for the tag behind the check string of a header that passed the check for code.
TagReading ReadTag(const Header& header, std::string_view code);

}  // namespace morvik::files
