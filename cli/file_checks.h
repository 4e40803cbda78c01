#pragma once

#include <string>

#include "cli/stderr_ui.h"

namespace morvik::cli {

// Whether directory is a directory that outputs can go to; otherwise says why.
bool IsOutputDirectory(const std::string& directory, StderrUi& ui);

}  // namespace morvik::cli
