#pragma once

#include <string>
#include <string_view>

#include "keys/file_names.h"

namespace morvik::files {

// directory + "/" + name, without doubling a slash that the directory already ends with.
std::string JoinPath(std::string_view directory, std::string_view name);

using keys::DirectoryOf;

}  // namespace morvik::files
