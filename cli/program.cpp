/*
 * Reads the global options, picks one command from the table and runs it with the arguments after
 * its name. RunVembraCli walks over the leading options, then handles help, and builds the
 * CliContext last, so help and usage mistakes never need the settings file. Paths that write to
 * out end in Finish, which can turn a success into a failure; usage mistakes go to err and return
 * kExitUsage directly.
 */
#include "cli/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "base/shown_text.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/usage.h"
#include "settings/profile.h"

namespace morvik::cli {

namespace {

// The pointer refers to an element of the static command table, so it stays valid after the local
// span is gone; nullptr means no command has that name.
const Command* FindCommand(std::string_view name) {
    const auto commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

bool IsHelpOption(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// Whether the command's arguments ask for its help: a help option before any "--".
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // What follows "--" is left to the command, so a file named "--help" can still be passed.
        if (arg == "--") {
            return false;
        }
        if (IsHelpOption(arg)) {
            return true;
        }
    }
    return false;
}

int UsageError(std::ostream& err, std::string_view text) {
    err << "vembra-cli: " << text << " (see vembra-cli --help)\n";
    return kExitUsage;
}

// A command's result, unless what it wrote to out did not all arrive: a script that reads
// the code from a pipe or a file must not take a cut one for the whole.
int Finish(int status, std::ostream& out, std::ostream& err) {
    // Cleared first so that a nonzero errno below comes from this flush and not from an older
    // call. If the stream had already failed, flush may leave errno at zero, and the message then
    // goes without a reason.
    errno = 0;
    out.flush();
    if (!out) {
        const int error = errno;
        err << "vembra-cli: cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
        return kExitFailed;
    }
    return status;
}

}  // namespace

int RunVembraCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const files::StopToken* stop) {
    // nullopt means --settings has not been seen, which is how a repeated one is noticed.
    std::optional<std::string> settings_path;
    std::size_t next = 0;
    for (; next < args.size(); ++next) {
        const std::string& option = args[next];
        if (option == "--") {
            // Steps over the "--" itself, so that next stands on the command name.
            ++next;
            break;
        }
        if (option == "-" || !option.starts_with("-")) {
            break;
        }
        if (IsHelpOption(option)) {
            PrintProgramHelp(out);
            return Finish(kExitOk, out, err);
        }
        if (option == "--version") {
            PrintVersion(out);
            return Finish(kExitOk, out, err);
        }
        if (option == "--settings" || option.starts_with("--settings=")) {
            if (settings_path) {
                return UsageError(err, "repeated option --settings");
            }
            if (option == "--settings") {
                if (next + 1 == args.size()) {
                    return UsageError(err, "missing the value of --settings");
                }
                settings_path = args[++next];
            } else {
                settings_path = option.substr(std::strlen("--settings="));
            }
            // Catches both forms: "--settings=" and "--settings" followed by an empty argument.
            if (settings_path->empty()) {
                return UsageError(err, "--settings needs a file name");
            }
            continue;
        }
        return UsageError(err, "unknown option " + base::ShownText(option));
    }
    if (next == args.size()) {
        return UsageError(err, "no command given");
    }
    // next moves past the name: with "--settings f code x" the loop stops at 2, name is "code" and
    // command_args holds only "x".
    const std::string& name = args[next++];
    std::vector<std::string> command_args(args.begin() + static_cast<long>(next), args.end());

    if (name == "help") {
        if (command_args.empty() || (command_args.size() == 1 && IsHelpOption(command_args[0]))) {
            PrintProgramHelp(out);
            return Finish(kExitOk, out, err);
        }
        // nullptr stands for both a wrong number of names and an unknown one, so the two share one
        // message.
        const Command* command = command_args.size() == 1 ? FindCommand(command_args[0]) : nullptr;
        if (command == nullptr) {
            return UsageError(err, "help takes one command name");
        }
        PrintCommandHelp(*command, out);
        return Finish(kExitOk, out, err);
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        return UsageError(err, "unknown command " + base::ShownText(name));
    }
    // Asked before the command parses anything, so help is shown even when its other arguments are
    // wrong.
    if (AsksForHelp(command_args)) {
        PrintCommandHelp(*command, out);
        return Finish(kExitOk, out, err);
    }
    // command_args is moved from here, so it must not be read after this point.
    CliContext context{
        settings::Profile(settings_path ? *settings_path
                                        : settings::SettingsPathForProgram("vembra")),
        in,
        out,
        err,
        std::move(command_args),
        stop};
    return Finish(command->run(context), out, err);
}

}  // namespace morvik::cli
