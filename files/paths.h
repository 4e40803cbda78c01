#pragma once

#include <string>
#include <string_view>

namespace morvik::files {

// directory + "/" + name, without doubling a slash that the directory already ends with.
std::string JoinPath(std::string_view directory, std::string_view name);

// The directory part of a path, without its final slash ("/" for a file in the root).
std::string DirectoryOf(std::string_view path);

}  // namespace morvik::files
