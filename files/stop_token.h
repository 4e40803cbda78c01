#pragma once

#include <atomic>
#include <exception>

namespace morvik::files {

// Asks long work to stop. The work checks it between files and while it streams data; what it
// was writing is removed and its inputs are left as they were.
class StopToken {
  public:
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool stop_requested() const { return stop_.load(std::memory_order_relaxed); }
    void Reset() { stop_.store(false, std::memory_order_relaxed); }

  private:
    std::atomic<bool> stop_{false};
};

// Thrown inside a command when a stop was asked for; the command's top level catches it.
class Stopped : public std::exception {
  public:
    const char* what() const noexcept override { return "stopped"; }
};

// Throws Stopped when token is set; no token never stops.
inline void ThrowIfStopped(const StopToken* token) {
    if (token != nullptr && token->stop_requested()) {
        throw Stopped();
    }
}

}  // namespace morvik::files
