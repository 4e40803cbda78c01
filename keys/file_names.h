#pragma once

#include <string>
#include <string_view>

namespace morvik::keys {

// The part of a path after its last '/', or the whole path when it has none; empty for a
// path that ends with '/'.
std::string GetFileTitlePart(std::string_view path);

// Everything before the last '/' ("/" for a file in the root), or "." for a bare name.
std::string DirectoryOf(std::string_view path);

// Replaces the extension of the last path component by the first three characters of `ext`,
// or appends it when there is none. A leading dot belongs to the name (".profile" gives
// ".profile.AN"); a final dot is an empty extension ("NAME." gives "NAME.AN").
std::string ReplaceExtension(std::string_view text, std::string_view ext);

}  // namespace morvik::keys
