/*
 * Keeps the command table in static storage, so the span that Commands returns stays valid after
 * the call.
 */
#include "cli/commands.h"

#include <array>

namespace morvik::cli {

std::span<const Command> Commands() {
    static constexpr std::array kCommands = {
        Command{"code", "", "read a password from standard input and print its public key code",
                &RunCode},
    };
    return kCommands;
}

}  // namespace morvik::cli
