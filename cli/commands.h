#pragma once

#include <span>
#include <string_view>

#include "cli/cli_context.h"

namespace morvik::cli {

struct Command {
    std::string_view name;
    std::string_view usage;    // the arguments, as shown by --help
    std::string_view summary;  // one line
    int (*run)(CliContext& context);
};

// Every command of vembra-cli, in the order --help lists them.
std::span<const Command> Commands();

int RunCode(CliContext& context);

}  // namespace morvik::cli
