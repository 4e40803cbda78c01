#pragma once

#include <optional>

namespace morvik::shell {

// The one option vembra answers before any window system is needed: `--version` prints
// "vembra (Morvik) VERSION" and gives the exit status. Everything else on the command line is
// ignored, as ever: nullopt, start the program.
std::optional<int> AnswerEarlyOptions(int argc, char** argv);

}  // namespace morvik::shell
