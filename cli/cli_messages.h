#pragma once

#include <cstddef>

#include "files/messages.h"

namespace morvik::cli {

// A registered password has 5 to 20 bytes in CP932.
inline constexpr std::size_t kMinPasswordBytes = 5;
inline constexpr std::size_t kMaxPasswordBytes = 20;

// vembra-cli says what the desktop program says for the same refusals.
using files::kPasswordTooLong;
using files::kPasswordTooShort;
using files::kWrongPassword;

}  // namespace morvik::cli
