#include "cli/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "base/cleanup_registry.h"

namespace morvik::cli {

namespace {

// The shell's convention for a process ended by a signal.
constexpr int kSignalExitBase = 128;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void HandleStopSignals() {
    const sigset_t set = StopSignals();
    // Threads started later inherit the mask, so only sigwait below ever takes the signals.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal_number = 0;
        while (sigwait(&set, &signal_number) != 0) {
        }
        base::RemoveRegisteredForCleanup();
        // No destructors and no exit handlers: the other threads are still at work.
        ::_exit(kSignalExitBase + signal_number);
    }).detach();
}

}  // namespace morvik::cli
