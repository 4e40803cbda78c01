#include "keys/password_text.h"

#include <langinfo.h>

#include <cstdint>

#include "base/text_codec.h"

namespace morvik::keys {

namespace {

bool IsCp932LeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::optional<std::string> ToCp932(std::string_view text, const char* from_encoding) {
    return base::ConvertText(text, from_encoding, "CP932");
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
    return ToCp932(text, "UTF-8");
}

std::optional<std::string> LocaleToCp932(std::string_view text) {
    return ToCp932(text, nl_langinfo(CODESET));
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    return base::ConvertText(bytes, "CP932", "UTF-8");
}

std::string_view CutCp932(std::string_view bytes, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t width = IsCp932LeadByte(static_cast<std::uint8_t>(bytes[end])) ? 2 : 1;
        if (end + width > max_bytes) {
            break;
        }
        end += width;
    }
    return bytes.substr(0, std::min(end, bytes.size()));
}

}  // namespace morvik::keys
