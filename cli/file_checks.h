#pragma once

#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/stderr_ui.h"

namespace morvik::cli {

// The owner's registered code; nullopt after saying why when none is registered or the
// settings file cannot be read (an unreadable file must not pass for one without a code).
std::optional<std::string> RegisteredOwnerCode(const CliContext& context, StderrUi& ui);

// Whether directory is a directory that outputs can go to; otherwise says why.
bool IsOutputDirectory(const std::string& directory, StderrUi& ui);

}  // namespace morvik::cli
