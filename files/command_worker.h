#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "files/stop_token.h"

namespace morvik::files {

// Runs one command at a time on a thread of its own, so that the window stays responsive while
// a large file is written. A second command while one runs is refused, not queued.
class CommandWorker {
  public:
    CommandWorker() = default;
    // Asks running work to stop and waits for it.
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Starts work on the worker thread; false, with nothing started, while earlier work runs.
    // finished runs on the worker thread once work has returned (or thrown: work should catch
    // what it can handle; anything else is swallowed here so that the process survives); the
    // worker counts as busy until it has returned, so it must not start work itself (post that
    // to the UI thread instead).
    bool Start(std::function<void(const StopToken& stop)> work,
               std::function<void()> finished = {});
    // Whether work has been started and has not yet finished.
    bool busy() const { return busy_.load(); }
    // Asks the running work to stop at its next check.
    void RequestStop() { stop_.RequestStop(); }
    // Waits until the running work, if any, has finished.
    void Wait();

  private:
    std::thread thread_;
    std::atomic<bool> busy_{false};
    StopToken stop_;
};

}  // namespace morvik::files
