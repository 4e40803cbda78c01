#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>

#include "base/secret_bytes.h"

namespace morvik::cli {

// Longest line of standard input taken as a password, in bytes: far more than any password
// a code can be derived from.
inline constexpr std::size_t kMaxPasswordLineBytes = 4096;

enum class PasswordEntry {
    kOnce,
    // A new password: on a terminal, typed a second time and refused when the two differ.
    kConfirmOnTerminal,
};

// Reads the password from the first line of standard input and converts it from the encoding
// of typed text (keys::TypedTextEncoding) to CP932, kept in memory that is wiped when it goes
// and keeps the process undumpable meanwhile. Standard input is read with read(2) up to the
// newline, so that no stream buffer keeps a copy of the line. On a terminal it first writes a
// prompt to err and turns echo off while the line is typed. A stop signal while it waits puts
// the terminal back and ends the program at once. On failure it writes the reason to err and
// gives nullopt.
std::optional<base::SecretBytes> ReadPassword(std::istream& in, std::ostream& err,
                                              PasswordEntry entry = PasswordEntry::kOnce);

}  // namespace morvik::cli
