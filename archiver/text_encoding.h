#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace morvik::archiver {

bool IsAscii(std::span<const std::uint8_t> bytes);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

// Converts bytes in the given iconv character set (e.g. "CP932") to UTF-8; nothing when the
// set is unknown or the bytes are not valid in it.
std::optional<std::string> ConvertToUtf8(std::span<const std::uint8_t> bytes, const char* charset);

}  // namespace morvik::archiver
