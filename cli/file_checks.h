#pragma once

#include <string>

#include "cli/stderr_ui.h"

namespace morvik::cli {

// Whether an input named on the command line exists; when it does not, says so the way the
// system says it ("vembra-cli: PATH: No such file or directory"). A path that cannot be
// looked up throws FileError.
bool InputExists(const std::string& path, StderrUi& ui);

// Whether directory is a directory that outputs can go to; otherwise says why.
bool IsOutputDirectory(const std::string& directory, StderrUi& ui);

}  // namespace morvik::cli
