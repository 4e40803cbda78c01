#include "keys/password_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace morvik::keys {

namespace {

std::optional<std::string> Convert(std::string_view text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string input(text);
    // Every character grows to at most four bytes in either direction used here.
    std::vector<char> output(input.size() * 4 + 4);
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output.data();
    std::size_t out_left = output.size();
    const std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || rc != 0 || in_left != 0) {
        // rc > 0 counts irreversible conversions: a character replaced by an approximation.
        return std::nullopt;
    }
    return std::string(output.data(), output.size() - out_left);
}

bool IsCp932LeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::optional<std::string> ToCp932(std::string_view text, const char* from_encoding) {
    return Convert(text, from_encoding, "CP932");
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
    return ToCp932(text, "UTF-8");
}

std::optional<std::string> LocaleToCp932(std::string_view text) {
    return ToCp932(text, nl_langinfo(CODESET));
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    return Convert(bytes, "CP932", "UTF-8");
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
