#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace morvik::cli {

// Reads the password from the first line of standard input and converts it from the
// locale's encoding to CP932. On a terminal it first writes a prompt to err and turns echo
// off while the line is typed. On failure it writes the reason to err and gives nullopt.
std::optional<std::string> ReadPassword(std::istream& in, std::ostream& err);

}  // namespace morvik::cli
