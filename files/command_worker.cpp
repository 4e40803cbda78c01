#include "files/command_worker.h"

namespace morvik::files {

CommandWorker::~CommandWorker() {
    RequestStop();
    Wait();
}

bool CommandWorker::Start(std::function<void(const StopToken& stop)> work,
                          std::function<void()> finished) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) {
        return false;
    }
    // The thread of earlier work has ended (busy_ was clear) but may not have been joined.
    if (thread_.joinable()) {
        thread_.join();
    }
    stop_.Reset();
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
        busy_.store(false);
    });
    return true;
}

void CommandWorker::Wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace morvik::files
