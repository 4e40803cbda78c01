#pragma once

#include <optional>
#include <string>
#include <vector>

// What the file browser's directory list shows. No Qt, so that the rules can be tested alone.

namespace morvik::shell {

// The names of the subdirectories of dir (links to directories included), sorted by their
// bytes, without hidden (dot) directories; std::nullopt when dir cannot be listed.
std::optional<std::vector<std::string>> ListSubdirectories(const std::string& dir);

// The directory that a directory-list entry or a typed specification names, as an absolute
// path without "." or ".." components or a trailing "/": spec taken relative to from.
std::string ResolveDirectory(const std::string& from, const std::string& spec);

// The parent of an absolute directory; "/" for "/".
std::string ParentDirectory(const std::string& dir);

}  // namespace morvik::shell
