#include "cli/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/cleanup_registry.h"

namespace morvik::cli {

namespace {

// The shell's convention for a process ended by a signal.
constexpr int kSignalExitBase = 128;
// How long a command may take to reach its next check of the stop token, in seconds.
constexpr time_t kStopGraceSeconds = 3;

std::atomic<int> stop_signal{0};

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void HandleStopSignals(files::StopToken* stop) {
    const sigset_t set = StopSignals();
    // Threads started later inherit the mask, so only the waiting thread ever takes them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, stop] {
        int signal_number = 0;
        if (sigwait(&set, &signal_number) != 0) {
            return;
        }
        stop_signal.store(signal_number);
        if (stop != nullptr) {
            stop->RequestStop();
            // The command normally unwinds and main returns within this time, which ends the
            // process and this thread with it.
            const timespec grace = {kStopGraceSeconds, 0};
            sigtimedwait(&set, nullptr, &grace);
        }
        base::RemoveRegisteredForCleanup();
        // No destructors and no exit handlers: the other threads may still be at work.
        ::_exit(kSignalExitBase + signal_number);
    }).detach();
}

int ExitStatus(int status) {
    const int signal_number = stop_signal.load();
    return signal_number != 0 ? kSignalExitBase + signal_number : status;
}

}  // namespace morvik::cli
