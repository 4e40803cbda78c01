/*
 * Sorts password lengths by inclusive bounds, and matches a password to a code by deriving its
 * code afresh and comparing the two strings exactly.
 */
#include "keys/password_rules.h"

#include <optional>
#include <string>

#include "keys/key_code.h"

namespace morvik::keys {

PasswordLength CheckPasswordLength(std::size_t cp932_bytes) {
    if (cp932_bytes < kMinPasswordBytes) {
        return PasswordLength::kTooShort;
    }
    return cp932_bytes > kMaxPasswordBytes ? PasswordLength::kTooLong : PasswordLength::kFits;
}

bool PasswordMatchesCode(std::string_view password_cp932, std::string_view code) {
    const std::optional<std::string> derived = DeriveKeyCode(password_cp932);
    // The test for a value must come first, because a refused password leaves nothing to
    // dereference.
    return derived.has_value() && *derived == code;
}

}  // namespace morvik::keys
