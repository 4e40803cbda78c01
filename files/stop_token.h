#pragma once

#include <exception>
#include <stop_token>

namespace morvik::files {

// Asks long work to stop. The work checks it between files and while it streams data; what it
// was writing is removed and its inputs are left as they were. Work waiting for the person
// wakes at the request too (through token()), so that a stop never waits for an answer.
class StopToken {
  public:
    void RequestStop() { source_.request_stop(); }
    bool stop_requested() const { return source_.stop_requested(); }
    // Only while no work runs: readers of the old state must be gone.
    void Reset() { source_ = std::stop_source(); }
    // What a wait for the person passes to std::condition_variable_any, to wake at a stop.
    std::stop_token token() const { return source_.get_token(); }

  private:
    std::stop_source source_;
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
