/*
 * Turns a key into a check string and a file name into a header field, and reads the name back,
 * all on top of EncryptBlock and DecryptBlock. Zero bytes act as delimiters: the check string's
 * key part ends before one, and the name field is found by searching for one.
 */
#include "keys/name_field.h"

#include <algorithm>
#include <vector>

#include "keys/block_transform.h"
#include "keys/code_table.h"

namespace morvik::keys {

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::string_view CheckStringPrefix() {
    static const std::string prefix = [] {
        std::vector<std::uint8_t> first = Bytes(kSignatureText);
        EncryptBlock(first, kSignatureText);
        return Text(first);
    }();
    return prefix;
}

std::string MakeCheckString(std::string_view key) {
    key = key.substr(0, std::min(key.find('\0'), key.size()));
    std::vector<std::uint8_t> negated(key.size());
    std::transform(key.begin(), key.end(), negated.begin(), [](char ch) {
        return static_cast<std::uint8_t>(256 - static_cast<std::uint8_t>(ch));
    });
    // Byte t becomes key[t] - key[L-1-t] modulo 256: "ABC" gives FE 00 02, of which only FE is
    // kept. The middle byte of a key of odd length cancels to zero whatever its value.
    EncryptBlock(negated, key);
    // The two parts are joined as NUL-terminated strings: the key part ends at its first zero.
    const auto end = std::find(negated.begin(), negated.end(), std::uint8_t{0});
    std::string check(CheckStringPrefix());
    check.append(negated.begin(), end);
    return check;
}

std::string EncodeNameField(std::string_view key, std::string_view name) {
    std::vector<std::uint8_t> transformed = Bytes(name);
    EncryptBlock(transformed, key);
    std::string field(1, '\0');
    field.append(transformed.begin(), transformed.end());
    return field;
}

std::string DecodeNameField(std::string_view key, std::span<const std::uint8_t, 256> header) {
    // The search runs backwards, and base() points just behind the zero it found. With no zero in
    // the header, all 256 bytes are taken as the name.
    const auto zero = std::find(header.rbegin(), header.rend(), std::uint8_t{0});
    std::vector<std::uint8_t> name(zero.base(), header.end());
    DecryptBlock(name, key);
    return Text(name);
}

}  // namespace morvik::keys
