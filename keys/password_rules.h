#pragma once

#include <cstddef>
#include <string_view>

namespace morvik::keys {

// The rules that every way of registering and typing a password shares. Passwords are
// measured and compared as CP932 bytes (password_text.h).

// A registered password has 5 to 20 bytes.
inline constexpr std::size_t kMinPasswordBytes = 5;
inline constexpr std::size_t kMaxPasswordBytes = 20;

enum class PasswordLength { kTooShort, kFits, kTooLong };

// Whether a password of this many bytes can be registered.
PasswordLength CheckPasswordLength(std::size_t cp932_bytes);

// Whether a typed password has the registered code. A password longer than the derivation
// takes has no code and never matches.
bool PasswordMatchesCode(std::string_view password_cp932, std::string_view code);

}  // namespace morvik::keys
