#include "cli/signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/cleanup_registry.h"

namespace morvik::cli {

namespace {

// The shell's convention for a process ended by a signal.
constexpr int kSignalExitBase = 128;
// How long a command may take to reach its next check of the stop token, in seconds.
constexpr time_t kStopGraceSeconds = 3;

std::atomic<int> stop_signal{0};

// What the signal thread needs to know about a StopAtOnce. The mutex also keeps the main thread
// from leaving the wait while the signal thread ends the program.
struct AtOnceState {
    std::mutex mutex;
    bool active = false;
    int terminal_fd = -1;
    termios terminal_settings{};
};

// Never destroyed: the signal thread may use it while static destructors run.
AtOnceState& TheAtOnceState() {
    static auto* state = new AtOnceState;
    return *state;
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void EndOnSignal(int signal_number) {
    base::RemoveRegisteredForCleanup();
    // No destructors and no exit handlers: the other threads may still be at work. The system
    // call itself, not _exit(), which ThreadSanitizer intercepts to finalise its runtime while
    // those threads run: it waits a second and reports unjoined threads as leaks, which with
    // halt_on_error ends the process with its own status (66), depending on what the threads
    // happen to be doing.
    ::syscall(SYS_exit_group, kSignalExitBase + signal_number);
    ::_exit(kSignalExitBase + signal_number);
}

// Ends the program now when the main thread is waiting for the person; returns otherwise.
void EndAtOnceIfWaiting(int signal_number) {
    AtOnceState& state = TheAtOnceState();
    const std::lock_guard lock(state.mutex);
    if (!state.active) {
        return;
    }
    if (state.terminal_fd >= 0) {
        ::tcsetattr(state.terminal_fd, TCSAFLUSH, &state.terminal_settings);
        // The typed line never got its newline; the shell's prompt comes on a line of its own.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
    }
    EndOnSignal(signal_number);
}

void WaitForStopSignals(sigset_t set, files::StopToken* stop) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) {
        return;
    }
    stop_signal.store(signal_number);
    EndAtOnceIfWaiting(signal_number);
    if (stop != nullptr) {
        stop->RequestStop();
        // The command normally unwinds and main returns within this time, which ends the
        // process and this thread with it. A wait for the person that begins meanwhile ends
        // the program at once (StopAtOnce looks at stop_signal), as does a second signal.
        const timespec grace = {kStopGraceSeconds, 0};
        sigtimedwait(&set, nullptr, &grace);
    }
    EndOnSignal(signal_number);
}

}  // namespace

void BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void HandleStopSignals(files::StopToken* stop) {
    // Threads started later inherit the mask, so only the waiting thread ever takes them.
    BlockStopSignals();
    std::thread(WaitForStopSignals, StopSignals(), stop).detach();
}

int ExitStatus(int status) {
    const int signal_number = stop_signal.load();
    return signal_number != 0 ? kSignalExitBase + signal_number : status;
}

StopAtOnce::StopAtOnce() {
    Enter(-1, nullptr);
}

StopAtOnce::StopAtOnce(int terminal_fd, const termios& settings_to_restore) {
    Enter(terminal_fd, &settings_to_restore);
}

void StopAtOnce::Enter(int terminal_fd, const termios* settings) {
    AtOnceState& state = TheAtOnceState();
    const std::lock_guard lock(state.mutex);
    state.active = true;
    state.terminal_fd = settings != nullptr ? terminal_fd : -1;
    if (settings != nullptr) {
        state.terminal_settings = *settings;
    }
    // A stop asked for just before: nothing is left to wait for.
    if (const int signal_number = stop_signal.load(); signal_number != 0) {
        EndOnSignal(signal_number);
    }
}

StopAtOnce::~StopAtOnce() {
    AtOnceState& state = TheAtOnceState();
    const std::lock_guard lock(state.mutex);
    state.active = false;
    state.terminal_fd = -1;
}

}  // namespace morvik::cli
