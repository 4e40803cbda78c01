/*
 * Answers encoding questions about raw bytes; UTF-8 validation and conversion are passed to base
 * as character views over the same memory, without a copy, while the ASCII test runs here.
 */
#include "archiver/text_encoding.h"

#include "base/text_codec.h"
#include "base/utf8.h"

namespace morvik::archiver {

// An empty span counts as ASCII.
bool IsAscii(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        if (b >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
    return base::IsValidUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> ConvertToUtf8(std::span<const std::uint8_t> bytes, const char* charset) {
    return base::ConvertText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), charset,
        "UTF-8");
}

}  // namespace morvik::archiver
