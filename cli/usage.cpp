#include "cli/usage.h"

#include <ostream>
#include <string>

#include "base/version.h"

namespace morvik::cli {

namespace {

constexpr const char* kProgramUsage =
    "usage: vembra-cli [--settings FILE] COMMAND [ARGS...]\n"
    "       vembra-cli COMMAND --help | help [COMMAND] | --help | --version\n";

constexpr const char* kConventions =
    "The password is the first line of standard input (prompted for, without echo, on a\n"
    "terminal). The settings file is vembra.ini in $XDG_CONFIG_HOME (~/.config) unless\n"
    "--settings FILE (or --settings=FILE) names another. \"--\" ends the options; what follows\n"
    "is a command, or the file names of one. Exit status: 0 done, 1 something was refused,\n"
    "skipped or failed, 2 usage error.\n";

std::string UsageLine(const Command& command) {
    std::string line(command.name);
    if (!command.usage.empty()) {
        line += ' ';
        line += command.usage;
    }
    return line;
}

}  // namespace

void PrintProgramHelp(std::ostream& out) {
    out << kProgramUsage << "\nCommands:\n";
    for (const Command& command : Commands()) {
        out << "  " << UsageLine(command) << "\n      " << command.summary << '\n';
    }
    out << '\n' << kConventions;
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
    out << "usage: vembra-cli [--settings FILE] " << UsageLine(command) << "\n\n      "
        << command.summary << "\n\n"
        << kConventions;
}

void PrintVersion(std::ostream& out) {
    out << "vembra-cli (Morvik) " << base::kVersion << '\n';
}

}  // namespace morvik::cli
