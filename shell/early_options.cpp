/*
 * Scans the arguments after the program name and stops at the first exact match.
 */
#include "shell/early_options.h"

#include <cstdio>
#include <cstring>

#include "base/version.h"

namespace morvik::shell {

std::optional<int> AnswerEarlyOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            // Output may sit in stdout's buffer, so only the flush reveals a failed write.
            const bool written =
                std::printf("vembra (Morvik) %s\n", base::kVersion) > 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
    }
    return std::nullopt;
}

}  // namespace morvik::shell
