#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>

// Passwords are typed as text and counted, cut and derived as CP932 bytes, so that the same
// password gives the same code on every machine. These helpers work on the typed text itself,
// character by character, so that a cut never changes a character the user typed.

namespace morvik::dialogs {

// The CP932 bytes of the text; std::nullopt when a character has no CP932 form.
std::optional<std::string> PasswordToCp932(const QString& text);

// The length of the text in CP932 bytes. A character without a CP932 form counts as two
// bytes, as wide as any other double-byte character, so that limits still apply to it.
std::size_t Cp932Length(const QString& text);

// The longest start of the text whose CP932 form has at most max_bytes bytes: a double-byte
// character that would straddle the limit is left out whole.
QString CutToCp932Bytes(const QString& text, std::size_t max_bytes);

}  // namespace morvik::dialogs
