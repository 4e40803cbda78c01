#pragma once

namespace morvik::cli {

// Makes SIGINT and SIGTERM end vembra-cli cleanly: a thread of its own waits for them and, when
// one comes, removes the temporaries that exist by name (base/cleanup_registry.h) and exits
// with 128 + the signal's number. Unfinished outputs have no name yet and vanish with the
// process. Call it first in main, before any other thread exists: the signals are blocked in
// every thread but the waiting one.
void HandleStopSignals();

}  // namespace morvik::cli
