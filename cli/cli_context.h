#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "files/stop_token.h"
#include "settings/profile.h"

namespace morvik::cli {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // something was refused, skipped or failed
inline constexpr int kExitUsage = 2;   // the command line was wrong

// What a command works with: the settings file, the standard streams and its arguments.
struct CliContext {
    settings::Profile profile;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::vector<std::string> args;  // the arguments after the command name
    // Set when the person interrupts vembra-cli (Ctrl-C, SIGTERM); may be null.
    const files::StopToken* stop = nullptr;
};

}  // namespace morvik::cli
