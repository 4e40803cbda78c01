#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "files/ui_thread.h"

namespace morvik::testing {

// A UI thread for tests: one thread that runs the calls given to it, in order, the way the
// desktop program's event loop runs the calls a worker posts to it.
class TestUiThread final : public files::UiThread {
  public:
    TestUiThread() : thread_([this] { Loop(); }) {}
    ~TestUiThread() override {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        thread_.join();
    }

    std::thread::id id() const { return thread_.get_id(); }

    bool IsCurrent() const override { return std::this_thread::get_id() == thread_.get_id(); }

    // Runs call here and waits for it: a test reads the person's record only after the calls
    // posted before it have run.
    void Call(const std::function<void()>& call) {
        if (std::this_thread::get_id() == thread_.get_id()) {
            call();
            return;
        }
        std::promise<void> finished;
        std::future<void> result = finished.get_future();
        Post([&] {
            try {
                call();
                finished.set_value();
            } catch (...) {
                finished.set_exception(std::current_exception());
            }
        });
        result.get();
    }

    void Post(std::function<void()> call) override {
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        ready_.notify_one();
    }

  private:
    void Loop() {
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !calls_.empty(); });
                if (calls_.empty()) {
                    return;
                }
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> calls_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace morvik::testing
