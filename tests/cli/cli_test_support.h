#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/profile.h"
#include "settings/setting_keys.h"
#include "support/run_program.h"

namespace morvik::testing {

// Runs vembra-cli with its settings file in dir, the given arguments and standard input.
inline ProgramResult RunCli(const TempDir& dir, std::vector<std::string> args,
                            const std::string& input, const std::string& cwd = "",
                            const std::vector<std::string>& extra_env = {}) {
    args.insert(args.begin(), {"--settings", dir / "vembra.ini"});
    return RunProgram(VEMBRA_CLI_PATH, args, input, cwd, extra_env);
}

// The owner's code registered in the settings file that RunCli gives vembra-cli.
inline std::string OwnerCodeIn(const TempDir& dir) {
    return settings::Profile(dir / "vembra.ini").Get(settings::kOwnerCode);
}

// What vembra-cli writes to standard error for a message: each of its lines after
// "vembra-cli: ".
inline std::string CliSays(std::string_view text) {
    std::string said;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        said += "vembra-cli: ";
        said += text.substr(start, end - start);
        said += '\n';
        if (end == std::string_view::npos) {
            return said;
        }
        start = end + 1;
    }
}

}  // namespace morvik::testing
