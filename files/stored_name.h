#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::files {

// The bytes that carry name (a bare file name as the file system holds it) in the header of a
// file encrypted with code, or nullopt when neither of its forms can be carried (too long, or
// a transformed byte would be zero).
std::optional<std::string> StoredNameBytes(std::string_view code, std::string_view name);

// The CP932 form of a UTF-8 name when it is exact: every character converts, the bytes read
// back here as the same name, and none of them is 0x5C. nullopt otherwise.
std::optional<std::string> ExactCp932Name(std::string_view name);

}  // namespace morvik::files
