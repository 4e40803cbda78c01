#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvik::testing {

// Runs vembra-cli with its settings file in dir, the given arguments and standard input.
inline ProgramResult RunCli(const TempDir& dir, std::vector<std::string> args,
                            const std::string& input, const std::string& cwd = "",
                            const std::vector<std::string>& extra_env = {}) {
    args.insert(args.begin(), {"--settings", dir / "vembra.ini"});
    return RunProgram(VEMBRA_CLI_PATH, args, input, cwd, extra_env);
}

}  // namespace morvik::testing
