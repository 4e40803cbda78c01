#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/program.h"
#include "cli/signals.h"
#include "files/block_stream.h"

int main(int argc, char** argv) {
    morvik::cli::BlockStopSignals();
    morvik::files::InstallSigbusHandler();
    // The signal thread may ask for a stop while the program is already exiting, after static
    // objects are destroyed: the token is never destroyed.
    static auto* const stop = new morvik::files::StopToken;
    morvik::cli::HandleStopSignals(stop);
    // Only what the program reads from the locale: the character set of typed passwords and
    // names, and the language of the system's error texts. Loading every category opens a dozen
    // files at each start, and numbers in what scripts read keep one form.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    return morvik::cli::ExitStatus(
        morvik::cli::RunVembraCli(args, std::cin, std::cout, std::cerr, stop));
}
