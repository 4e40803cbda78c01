#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "files/stop_token.h"

namespace morvik::cli {

// vembra-cli after its start-up: the global options (--settings FILE or --settings=FILE,
// --help or -h, --version, "--"), then one command with its arguments, or `help [COMMAND]`.
// `COMMAND --help` anywhere before a "--" shows that command's help. A command's output that
// cannot be written to out (a full disk, a closed pipe) makes the status 1. Gives the exit
// status.
int RunVembraCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const files::StopToken* stop);

}  // namespace morvik::cli
