/*
 * Runs a command on a std::thread guarded by busy_: Start claims the flag, and Wait joins the
 * thread before clearing it.
 */
#include "files/worker_thread.h"

namespace morvik::files {

WorkerThread::~WorkerThread() {
    RequestStop();
    Wait();
}

bool WorkerThread::Start(std::function<void(const StopToken& stop)> work,
                         std::function<void()> finished) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) {
        return false;
    }
    stop_.Reset();
    // Assigning over a thread_ that is still joinable would end the process; winning the flag
    // means Wait has already joined the last one.
    thread_ = std::thread([this, work = std::move(work), finished = std::move(finished)] {
        try {
            work(stop_);
        } catch (...) {
            // The commands report their own failures; nothing may end the process from here.
        }
        if (finished) {
            try {
                finished();
            } catch (...) {
            }
        }
    });
    return true;
}

void WorkerThread::Wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
    busy_.store(false);
}

}  // namespace morvik::files
