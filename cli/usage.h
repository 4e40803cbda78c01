#pragma once

#include <iosfwd>

#include "cli/commands.h"

namespace morvik::cli {

// What `vembra-cli --help` prints: every command with its arguments, and the conventions.
void PrintProgramHelp(std::ostream& out);

// What `vembra-cli COMMAND --help` prints: the command's usage line and what it does.
void PrintCommandHelp(const Command& command, std::ostream& out);

// "vembra-cli (Morvik) VERSION".
void PrintVersion(std::ostream& out);

}  // namespace morvik::cli
