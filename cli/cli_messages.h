#pragma once

#include "files/messages.h"

namespace morvik::cli {

// vembra-cli says what the desktop program says for the same refusals.
using files::kPasswordTooLong;
using files::kPasswordTooShort;
using files::kWrongPassword;

}  // namespace morvik::cli
