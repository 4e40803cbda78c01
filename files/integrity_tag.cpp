#include "files/integrity_tag.h"

#include <zlib.h>

#include <algorithm>

#include "keys/name_field.h"

namespace morvik::files {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'M', 'V', 'K', 0x01};
// The name field's start marker is at 255 - n; the tag must end before it.
constexpr std::size_t kNameMarkerEnd = kHeaderSize - 1;

std::size_t KeyPartLength(std::string_view code) {
    return keys::MakeCheckString(code).size() - keys::kCheckPrefixLength;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(::crc32(0, data, static_cast<uInt>(size)));
}

void PutLittleEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t GetLittleEndian(const std::uint8_t* in, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace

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
    PutLittleEndian(bytes.data() + 4, tag.plain_length, 8);
    PutLittleEndian(bytes.data() + 12, tag.plain_crc32, 4);
    PutLittleEndian(bytes.data() + 16, Crc32(bytes.data(), 16), 4);
    return bytes;
}

TagReading ReadTag(const Header& header, std::string_view code) {
    const std::size_t offset = keys::kCheckPrefixLength + KeyPartLength(code) + 1;
    // The name field begins behind the last zero byte of the header.
    const auto marker = std::find(header.rbegin(), header.rend(), std::uint8_t{0});
    const std::size_t name_length = static_cast<std::size_t>(marker - header.rbegin());
    if (offset + kTagSize > kNameMarkerEnd - std::min(name_length, kNameMarkerEnd)) {
        return {};
    }
    const std::uint8_t* tag = header.data() + offset;
    if (!std::equal(kMagic.begin(), kMagic.end(), tag)) {
        return {};
    }
    if (GetLittleEndian(tag + 16, 4) != Crc32(tag, 16)) {
        return {TagState::kDamaged, {}};
    }
    return {
        TagState::kPresent,
        {GetLittleEndian(tag + 4, 8), static_cast<std::uint32_t>(GetLittleEndian(tag + 12, 4))}};
}

}  // namespace morvik::files
