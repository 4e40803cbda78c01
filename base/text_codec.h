#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvik::base {

// Converts text between two character sets by their iconv names ("UTF-8", "CP932", ...).
// std::nullopt when a set is unknown, the text is not valid in the source set, or a character
// has no exact form in the target set (an approximation would change a password or a name).
std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to);

// The same into out, giving the number of bytes written; std::nullopt also when out is too
// small. Nothing of the text is copied anywhere else, and the converter is fed one character
// at a time and a NUL at the end, so that its own buffers, which nobody wipes, end up holding
// no character of the text: fit for a password.
std::optional<std::size_t> ConvertTextInto(std::string_view text, const char* from,
                                           const char* to, std::span<char> out);

}  // namespace morvik::base
