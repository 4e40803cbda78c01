#pragma once

#include <optional>
#include <string>
#include <vector>

// What the file browser's directory list shows. No Qt, so that the rules can be tested alone.

namespace morvik::shell {

// The names of the subdirectories of dir (links to directories included), sorted by their
// bytes, without hidden (dot) directories; std::nullopt when dir cannot be listed.
std::optional<std::vector<std::string>> ListSubdirectories(const std::string& dir);

// The directory that a directory-list entry or a stored path names, as an absolute
// path without "." or ".." components or a trailing "/"; a relative entry is taken from from.
std::string ResolveDirectory(const std::string& from, const std::string& entry);

// The parent of an absolute directory; "/" for "/".
std::string ParentDirectory(const std::string& dir);

}  // namespace morvik::shell
