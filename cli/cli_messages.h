#pragma once

#include <cstddef>
#include <string_view>

namespace morvik::cli {

// The texts that vembra-cli shows beyond those of the file commands (files/messages.h): the
// same words the desktop program uses for the same refusals.

// A registered password has 5 to 20 bytes in CP932.
inline constexpr std::size_t kMinPasswordBytes = 5;
inline constexpr std::size_t kMaxPasswordBytes = 20;
inline constexpr std::string_view kPasswordTooShort =
    "パスワードは半角５文字以上で設定して下さい。";
inline constexpr std::string_view kPasswordTooLong = "パスワードは半角２０文字までです。";

// The password typed does not give the registered code.
inline constexpr std::string_view kWrongPassword = "パスワードが違っています。";

}  // namespace morvik::cli
