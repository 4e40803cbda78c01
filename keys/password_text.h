#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/secret_bytes.h"

namespace morvik::keys {

// Passwords enter the key derivation as CP932 (Shift-JIS) bytes, so that the same password
// gives the same code whatever the locale of the machine it is typed on.

// Converts text in the named encoding (an iconv name such as "UTF-8") to CP932. Gives
// std::nullopt when the text holds a character that CP932 cannot represent, or is not valid
// in the source encoding.
std::optional<std::string> ToCp932(std::string_view text, const char* from_encoding);

// The same from UTF-8, the encoding of the GUI's text fields.
std::optional<std::string> Utf8ToCp932(std::string_view text);

// The encoding in which a terminal hands over typed text: that of the current C locale
// (LC_CTYPE), but UTF-8 in the C and POSIX locales, whose ASCII could hold no Japanese
// password (and in which terminals send UTF-8 all the same), as the desktop program takes
// typed text.
const char* TypedTextEncoding();

// The same from TypedTextEncoding().
std::optional<std::string> LocaleToCp932(std::string_view text);

// The same into out, replacing what it held, for a password: no copy of it is left behind
// (base::ConvertTextInto). False, with out empty, when the text cannot be converted or out is
// too small.
bool LocaleToCp932(std::string_view text, base::SecretBytes& out);

// Converts CP932 bytes back to UTF-8; std::nullopt when they are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

// The longest prefix of CP932 text that has at most max_bytes bytes and does not end in the
// middle of a double-byte character.
std::string_view CutCp932(std::string_view bytes, std::size_t max_bytes);

}  // namespace morvik::keys
