#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "base/shown_text.h"
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/private_temp_dir.h"
#include "cli/signals.h"
#include "files/block_stream.h"
#include "settings/profile.h"

namespace {

using morvik::cli::kExitUsage;

void PrintHelp(std::ostream& out) {
    out << "usage: vembra-cli [--settings FILE] COMMAND [ARGS...]\n\n"
           "Commands:\n";
    for (const auto& command : morvik::cli::Commands()) {
        std::string line = "  " + std::string(command.name);
        if (!command.usage.empty()) {
            line += " " + std::string(command.usage);
        }
        out << line << "\n      " << command.summary << '\n';
    }
    out << "\nThe password is the first line of standard input (prompted for, without echo, on a\n"
           "terminal). The settings file is vembra.ini in $XDG_CONFIG_HOME (~/.config) unless\n"
           "--settings names another. Exit status: 0 done, 1 something was refused, skipped or\n"
           "failed, 2 usage error.\n";
}

}  // namespace

int main(int argc, char** argv) {
    morvik::cli::BlockStopSignals();
    morvik::files::InstallSigbusHandler();
    static morvik::files::StopToken stop;
    morvik::cli::HandleStopSignals(&stop);
    morvik::cli::RemoveStalePrivateTempDirs();
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);

    std::string settings_path;
    std::size_t next = 0;
    while (next < args.size() && args[next].starts_with("--")) {
        const std::string& option = args[next];
        if (option == "--help") {
            PrintHelp(std::cout);
            return morvik::cli::kExitOk;
        }
        if (option == "--settings" && next + 1 < args.size()) {
            settings_path = args[next + 1];
            next += 2;
            continue;
        }
        std::cerr << "vembra-cli: unknown option " << morvik::base::ShownText(option)
                  << " (see --help)\n";
        return kExitUsage;
    }
    if (next == args.size()) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    const std::string name = args[next++];
    for (const auto& command : morvik::cli::Commands()) {
        if (command.name == name) {
            if (settings_path.empty()) {
                settings_path = morvik::settings::SettingsPathForProgram("vembra");
            }
            morvik::cli::CliContext context{
                morvik::settings::Profile(settings_path),
                std::cin,
                std::cout,
                std::cerr,
                std::vector<std::string>(args.begin() + static_cast<long>(next), args.end()),
                &stop};
            return morvik::cli::ExitStatus(command.run(context));
        }
    }
    std::cerr << "vembra-cli: unknown command " << morvik::base::ShownText(name)
              << " (see --help)\n";
    return kExitUsage;
}
