#pragma once

#include <string>

namespace morvik::files {

// Throws NotRegularFileError when something of that name exists and is not a regular file
// (after following symbolic links), before anything opens it: the file tests read the start of
// a file through an open of their own, which would consume the first bytes of a pipe. Nothing
// of that name: no error (the file tests decide what a missing file means). A name that cannot
// be looked up throws FileError.
void CheckRegularInput(const std::string& path);

// CheckRegularInput, also saying whether anything of that name exists: false only when nothing
// does (a dangling symbolic link exists). Asks the system once when the file is there.
bool CheckRegularInputThere(const std::string& path);

}  // namespace morvik::files
