#pragma once

#include <string>

#include "files/user_interface.h"

namespace morvik::files {

// Changes path until it names nothing that exists, replacing its last component by
// ANGOFILE.1, ANGOFILE.2, ... ANGOFILE.999 in turn, and tells the person (one notice with the
// first proposed and the final full path) when it had to change it. When all 999 names are
// taken it throws FileError and changes nothing.
void MakeUniqueOutputName(std::string& path, UserInterface& ui);

// The highest ANGOFILE number tried.
inline constexpr int kMaxAlternativeOutputNames = 999;

}  // namespace morvik::files
