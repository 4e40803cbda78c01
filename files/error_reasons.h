#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::files {

// The catalogue's Japanese text for an errno value a person meets (ENOENT, EACCES, EISDIR,
// ENOSPC, EROFS, EIO, ENOTDIR, EEXIST, ELOOP, ENAMETOOLONG); nullopt for any other.
std::optional<std::string_view> ReasonText(int error_number);

// A failure's reason for a notice: the catalogue's text where reason is the system's text for
// one of those values, else reason as it is. vembra-cli keeps the system's texts, which
// scripts may read.
std::string ReasonForNotice(std::string_view reason);

}  // namespace morvik::files
