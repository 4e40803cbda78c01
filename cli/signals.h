#pragma once

#include "files/stop_token.h"

namespace morvik::cli {

// Makes SIGINT and SIGTERM end vembra-cli cleanly. A thread of its own waits for them; when
// one comes it asks stop (when given) to end the running command at its next check, which
// removes what the command has not finished. Should the command not get there within a few
// seconds (it may be waiting for standard input), or should a second signal come, the thread
// removes the temporaries that exist by name (base/cleanup_registry.h) itself and exits with
// 128 + the signal's number; unfinished outputs have no name yet and vanish with the process.
// Call it first in main, before any other thread exists: the signals are blocked in every
// thread but the waiting one.
void HandleStopSignals(files::StopToken* stop = nullptr);

// status, or 128 + the number of the signal that asked the program to stop.
int ExitStatus(int status);

}  // namespace morvik::cli
