/*
 * Decodes UTF-8 one character at a time: the lead byte gives the length and the smallest code
 * point that length may hold, and each continuation byte adds six bits. Validation repeats this,
 * dropping the decoded bytes, until nothing is left or a length of 0 reports a bad character.
 */
#include "base/utf8.h"

namespace morvik::base {

Utf8Character FirstUtf8Character(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        return {1, lead};
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
        min = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() <= extra) {
        return {};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<std::uint8_t>(bytes[k]);
        if ((c & 0xC0) != 0x80) {
            return {};
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // The bit patterns alone let overlong forms through: C0 80 decodes to 0, below the two-byte
    // minimum 0x80, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {extra + 1, cp};
}

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Character ch = FirstUtf8Character(bytes);
        if (ch.length == 0) {
            return false;
        }
        bytes.remove_prefix(ch.length);
    }
    return true;
}

}  // namespace morvik::base
