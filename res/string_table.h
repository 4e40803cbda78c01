#pragma once

#include <span>
#include <string_view>

#include "res/resource_types.h"

namespace morvik::res {

// The text of string resource id, UTF-8; empty when the table has no such string.
std::string_view LoadString(int id);

// Every string of the table, in id order.
std::span<const StringResource> StringTable();

}  // namespace morvik::res
