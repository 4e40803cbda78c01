#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvik::keys {

// Longest input that DeriveKeyCode takes, in bytes: three digits per byte must fit the
// 255-digit string of the derivation. Registered passwords have 5 to 20 bytes, so a longer
// input can never match a registered code.
inline constexpr std::size_t kMaxKeyCodeInput = 85;

// Size of the window that FillCodeTable fills, in characters.
inline constexpr std::size_t kCodeWindowSize = 100;

// Derives the public key code of a password given as CP932 bytes. The result has
// ceil(D / 2) characters of the code table, D being the length of the digit string (n to 3n
// for n input bytes), so it may be longer than the input. An input longer than
// kMaxKeyCodeInput bytes is refused with std::nullopt; an empty input gives an empty code.
std::optional<std::string> DeriveKeyCode(std::string_view password);

// window[k] = code table[(rotation + k) mod 78] for k = 0 to 99; rotation is 0 to 99.
void FillCodeTable(std::span<char, kCodeWindowSize> window, unsigned rotation);

}  // namespace morvik::keys
