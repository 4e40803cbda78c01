#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morvik::keys {

// Length of the check string's first part, which is the same for every key.
inline constexpr std::size_t kCheckPrefixLength = 13;

// The check string of a key, without its terminating NUL: the signature text transformed with
// itself (13 bytes, none zero), then the key-dependent part, which ends before the first
// zero byte, that is at the first i where key[i] == key[L-1-i].
std::string MakeCheckString(std::string_view key);

// The 13 bytes that start every check string and so every encrypted file.
std::string_view CheckStringPrefix();

// The name field of a file name of n bytes: one zero byte followed by the n bytes of the
// name transformed with the key (n + 1 bytes in all).
std::string EncodeNameField(std::string_view key, std::string_view name);

// Recovers the file name from the end of a 256-byte header: the bytes behind the last zero
// byte before offset 256, transformed back with the key. Empty when byte 255 is zero.
std::string DecodeNameField(std::string_view key, std::span<const std::uint8_t, 256> header);

}  // namespace morvik::keys
