/*
 * Places, encodes and reads the integrity tag in a header. TagOffset and ReadTag derive the
 * position from the code in the same way, so the two must change together.
 */
#include "files/integrity_tag.h"

#include <algorithm>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "keys/name_field.h"

namespace morvik::files {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'M', 'V', 'K', 0x01};
// The name field's start marker is at 255 - n; the tag must end before it.
constexpr std::size_t kNameMarkerEnd = kHeaderSize - 1;
// Length and CRC of a tag whose data is not written yet; no file holds 2^64 - 1 bytes.
constexpr std::uint64_t kIncompleteLength = ~std::uint64_t{0};
constexpr std::uint32_t kIncompleteCrc = ~std::uint32_t{0};

std::size_t KeyPartLength(std::string_view code) {
    return keys::MakeCheckString(code).size() - keys::kCheckPrefixLength;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    return base::Crc32(0, data, size);
}

}  // namespace

// With a key part of 8 bytes the offset is 13 + 8 + 1 = 22 and the tag ends before byte 42. A name
// of 213 bytes still fits, since 255 - 213 = 42; one of 214 does not.
std::optional<std::size_t> TagOffset(std::string_view code, std::string_view name) {
    const std::size_t offset = keys::kCheckPrefixLength + KeyPartLength(code) + 1;
    if (offset + kTagSize > kNameMarkerEnd - name.size()) {
        return std::nullopt;
    }
    return offset;
}

std::array<std::uint8_t, kTagSize> EncodeTag(const IntegrityTag& tag) {
    std::array<std::uint8_t, kTagSize> bytes{};
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    base::StoreLe64(bytes, 4, tag.plain_length);
    base::StoreLe32(bytes, 12, tag.plain_crc32);
    // Must come last, as it covers the 16 bytes stored above.
    base::StoreLe32(bytes, 16, Crc32(bytes.data(), 16));
    return bytes;
}

std::array<std::uint8_t, kTagSize> EncodeIncompleteTag() {
    return EncodeTag({kIncompleteLength, kIncompleteCrc});
}

TagReading ReadTag(const Header& header, std::string_view code) {
    const std::size_t offset = keys::kCheckPrefixLength + KeyPartLength(code) + 1;
    // The name field begins behind the last zero byte of the header.
    const auto marker = std::find(header.rbegin(), header.rend(), std::uint8_t{0});
    const std::size_t name_length = static_cast<std::size_t>(marker - header.rbegin());
    // Without any zero byte the name length comes out as the whole header; the cap keeps the
    // subtraction from wrapping, and the tag counts as absent.
    if (offset + kTagSize > kNameMarkerEnd - std::min(name_length, kNameMarkerEnd)) {
        return {};
    }
    const std::span<const std::uint8_t> tag(header.data() + offset, kTagSize);
    if (!std::equal(kMagic.begin(), kMagic.end(), tag.begin())) {
        return {};
    }
    if (base::LoadLe32(tag, 16) != Crc32(tag.data(), 16)) {
        return {TagState::kDamaged, {}};
    }
    const IntegrityTag read{base::LoadLe64(tag, 4), base::LoadLe32(tag, 12)};
    // Both fields must be all ones: a finished file may happen to have that CRC, but not that
    // length.
    if (read.plain_length == kIncompleteLength && read.plain_crc32 == kIncompleteCrc) {
        return {TagState::kIncomplete, read};
    }
    return {TagState::kPresent, read};
}

}  // namespace morvik::files
