/*
 * Converts passwords and other text to and from CP932 through the base codec, and cuts CP932 text
 * at character boundaries. The locale variants first ask TypedTextEncoding for the source
 * encoding, so they depend on the C locale in force at the time of the call.
 */
#include "keys/password_text.h"

#include <langinfo.h>

#include <cstdint>
#include <cstring>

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

const char* TypedTextEncoding() {
    // The string belongs to the C library and a later setlocale or nl_langinfo call may overwrite
    // it, so use the result at once.
    const char* codeset = nl_langinfo(CODESET);
    // glibc's name for the C and POSIX locales' codeset, and the common other names of it.
    for (const char* ascii : {"ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
        if (std::strcmp(codeset, ascii) == 0) {
            return "UTF-8";
        }
    }
    return codeset;
}

std::optional<std::string> LocaleToCp932(std::string_view text) {
    return ToCp932(text, TypedTextEncoding());
}

bool LocaleToCp932(std::string_view text, base::SecretBytes& out) {
    const std::optional<std::size_t> written =
        base::ConvertTextInto(text, TypedTextEncoding(), "CP932", out.room());
    // Resizing on failure too, to zero, keeps out from retaining the length of its earlier
    // contents.
    out.Resize(written.value_or(0));
    return written.has_value();
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    return base::ConvertText(bytes, "CP932", "UTF-8");
}

std::string_view CutCp932(std::string_view bytes, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t width = IsCp932LeadByte(static_cast<std::uint8_t>(bytes[end])) ? 2 : 1;
        // A character that would cross the limit is dropped whole: for 82 A0 82 A2 and max_bytes
        // 3, end stops at 2 because 2 + 2 > 3.
        if (end + width > max_bytes) {
            break;
        }
        end += width;
    }
    // A lead byte that ends the text without its second byte still counts as two, which leaves end
    // one past the size; the minimum takes that back.
    return bytes.substr(0, std::min(end, bytes.size()));
}

}  // namespace morvik::keys
