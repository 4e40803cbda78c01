#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvik::base {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 character that starts bytes, and its code point; a
// length of 0 when bytes does not start with one.
struct Utf8Character {
    std::size_t length = 0;
    std::uint32_t code_point = 0;
};
Utf8Character FirstUtf8Character(std::string_view bytes);

}  // namespace morvik::base
