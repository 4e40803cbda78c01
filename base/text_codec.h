#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::base {

// Converts text between two character sets by their iconv names ("UTF-8", "CP932", ...).
// std::nullopt when a set is unknown, the text is not valid in the source set, or a character
// has no exact form in the target set (an approximation would change a password or a name).
std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to);

}  // namespace morvik::base
