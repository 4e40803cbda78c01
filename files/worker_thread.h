#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "files/stop_token.h"

namespace morvik::files {

// Runs one command at a time on a thread of its own, so that the window stays responsive while
// a large file is written. A second command while one runs is refused, not queued.
class WorkerThread {
  public:
    WorkerThread() = default;
    // Asks running work to stop and waits for it.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts work on the worker thread; false, with nothing started, while earlier work has not
    // been waited for. finished runs on the worker thread once work has returned (or thrown:
    // work should catch what it can handle; anything else is swallowed here so that the
    // process survives); it must not start work itself (post that to the UI thread instead).
    // Start and Wait are called from one thread, the owner's.
    bool Start(std::function<void(const StopToken& stop)> work,
               std::function<void()> finished = {});
    // Whether work has been started and not yet waited for. Finished work stays busy until
    // Wait has joined it, so that a Wait posted for finished work can never wait for newer
    // work started in between.
    bool busy() const { return busy_.load(); }
    // Asks the running work to stop at its next check.
    void RequestStop() { stop_.RequestStop(); }
    // Waits until the running work, if any, has finished; then the worker is free again.
    void Wait();

  private:
    std::thread thread_;
    std::atomic<bool> busy_{false};
    StopToken stop_;
};

}  // namespace morvik::files
