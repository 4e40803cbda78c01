#include "files/ui_thread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace morvik::files {

namespace {

// One waiting call between the worker that made it and the UI thread that runs it. Whoever
// comes first after a stop decides: the UI thread does not begin a call once a stop is asked
// for, and the worker withdraws one that has not begun. A call that has begun is waited for,
// since it reads the worker's arguments.
struct PendingCall {
    enum class State { kQueued, kRunning, kDone, kWithdrawn };

    std::mutex mutex;
    std::condition_variable_any changed;
    State state = State::kQueued;
    std::exception_ptr thrown;
};

bool StopAsked(const StopToken* stop) {
    return stop != nullptr && stop->stop_requested();
}

}  // namespace

bool UiThreadForwarder::Await(const std::function<void()>& call) {
    if (StopAsked(stop_)) {
        return false;
    }
    if (ui_thread_.IsCurrent()) {
        call();
        return true;
    }
    auto pending = std::make_shared<PendingCall>();
    // call refers to the worker's arguments: it runs only while the worker waits for it.
    ui_thread_.Post([pending, call, stop = stop_] {
        {
            const std::lock_guard lock(pending->mutex);
            if (pending->state == PendingCall::State::kWithdrawn || StopAsked(stop)) {
                pending->state = PendingCall::State::kWithdrawn;
                pending->changed.notify_all();
                return;
            }
            pending->state = PendingCall::State::kRunning;
        }
        try {
            call();
        } catch (...) {
            pending->thrown = std::current_exception();
        }
        {
            const std::lock_guard lock(pending->mutex);
            pending->state = PendingCall::State::kDone;
        }
        pending->changed.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    const auto settled = [&] {
        return pending->state == PendingCall::State::kDone ||
               pending->state == PendingCall::State::kWithdrawn;
    };
    if (stop_ != nullptr) {
        pending->changed.wait(lock, stop_->token(), settled);
        if (pending->state == PendingCall::State::kQueued) {
            pending->state = PendingCall::State::kWithdrawn;
            return false;
        }
    }
    pending->changed.wait(lock, settled);
    if (pending->state == PendingCall::State::kWithdrawn) {
        return false;
    }
    if (pending->thrown) {
        std::rethrow_exception(pending->thrown);
    }
    return true;
}

// Posted calls copy their texts and hold only the target: the caller's views, and this
// forwarder itself, may be gone by the time the UI thread runs them.

void UiThreadForwarder::SetStatus(std::string_view text) {
    ui_thread_.Post([&target = target_, copy = std::string(text)] { target.SetStatus(copy); });
}

void UiThreadForwarder::ShowProgress(std::uint64_t done, std::uint64_t total) {
    ui_thread_.Post([&target = target_, done, total] { target.ShowProgress(done, total); });
}

void UiThreadForwarder::Notice(std::string_view text) {
    Await([&] { target_.Notice(text); });
}

bool UiThreadForwarder::Question(std::string_view text) {
    bool yes = false;
    Await([&] { yes = target_.Question(text); });
    return yes;
}

void UiThreadForwarder::StopNotice(std::string_view text) {
    Await([&] { target_.StopNotice(text); });
}

void UiThreadForwarder::FileErrorNotice(std::string_view path, std::string_view reason) {
    Await([&] { target_.FileErrorNotice(path, reason); });
}

std::optional<std::string> UiThreadForwarder::OpenFile(FileToOpen which,
                                                       const std::string& directory) {
    std::optional<std::string> chosen;
    Await([&] { chosen = target_.OpenFile(which, directory); });
    return chosen;
}

DialogResult UiThreadForwarder::RunRecipientDialog(RecipientDialogData& dialog) {
    DialogResult result = DialogResult::kCancel;
    Await([&] { result = target_.RunRecipientDialog(dialog); });
    return result;
}

DialogResult UiThreadForwarder::RunArchiveNameDialog(ArchiveNameDialogData& dialog,
                                                     const std::string& directory) {
    DialogResult result = DialogResult::kCancel;
    Await([&] { result = target_.RunArchiveNameDialog(dialog, directory); });
    return result;
}

// Posted, not waited for: a failed write asks for the end even while a stop is under way, and
// the request reaches the window before the work's end does.
void UiThreadForwarder::RequestQuit() {
    ui_thread_.Post([&target = target_] { target.RequestQuit(); });
}

}  // namespace morvik::files
