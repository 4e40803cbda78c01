#pragma once

#include <termios.h>

#include "files/stop_token.h"

namespace morvik::cli {

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts later. The
// first line of main: a signal that comes before the waiting thread of HandleStopSignals runs
// then waits for it, instead of ending the process by its default action.
void BlockStopSignals();

// Makes SIGINT and SIGTERM end vembra-cli cleanly. A thread of its own waits for them; when
// one comes it asks stop (when given) to end the running command at its next check, which
// removes what the command has not finished. Should the command not get there within a few
// seconds, or should a second signal come, the thread removes the temporaries that exist by
// name (base/cleanup_registry.h) itself and exits with 128 + the signal's number; unfinished
// outputs have no name yet and vanish with the process. While a StopAtOnce exists it does so
// at once. Call it in main before any other thread exists (after BlockStopSignals).
void HandleStopSignals(files::StopToken* stop = nullptr);

// status, or 128 + the number of the signal that asked the program to stop.
int ExitStatus(int status);

// Marks a wait for the person, such as the password prompt, which has nothing to finish and
// no check of the stop token to reach: a stop signal during it ends the program at once. When
// a terminal's settings are given, they are put back first, so that a prompt that turned echo
// off never leaves the terminal without it. One at a time, in the main thread.
class StopAtOnce {
  public:
    StopAtOnce();
    StopAtOnce(int terminal_fd, const termios& settings_to_restore);
    ~StopAtOnce();
    StopAtOnce(const StopAtOnce&) = delete;
    StopAtOnce& operator=(const StopAtOnce&) = delete;

  private:
    void Enter(int terminal_fd, const termios* settings);
};

}  // namespace morvik::cli
