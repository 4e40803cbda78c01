/*
 * Prints the help and version texts to the stream the caller passes. The program help and the help
 * of one command both build on UsageLine and end with the same conventions text, so a change to
 * either shows in both.
 */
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

// The result may span several lines, since a command's usage can contain newlines. A command
// without arguments gets no trailing space.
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
    // The usage's continuation lines line up under the command's arguments.
    constexpr std::string_view kLead = "usage: vembra-cli ";
    std::string usage = UsageLine(command);
    // Existing indentation is replaced, not added to. For a command named "restore" the padding is
    // 18 + 7 + 1 = 26 spaces: the lead, the name and the space after it. The search then resumes
    // behind the newline just handled, so the loop moves on.
    for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at)) {
        const std::size_t indent = usage.find_first_not_of(' ', at + 1);
        usage.replace(at + 1, indent - at - 1, kLead.size() + command.name.size() + 1, ' ');
        at = indent;
    }
    out << kLead << usage << "\n\n      " << command.summary << "\n\n"
        << "The global options (--settings FILE, --) come before the command.\n"
        << kConventions;
}

void PrintVersion(std::ostream& out) {
    out << "vembra-cli (Morvik) " << base::kVersion << '\n';
}

}  // namespace morvik::cli
