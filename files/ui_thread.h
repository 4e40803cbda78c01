#pragma once

#include <functional>

#include "files/stop_token.h"
#include "files/user_interface.h"

namespace morvik::files {

// The thread that owns the person's windows, as work on another thread sees it.
class UiThread {
  public:
    virtual ~UiThread() = default;
    // Runs call on the UI thread later, without waiting, in the order the calls were posted.
    virtual void Post(std::function<void()> call) = 0;
    // Whether the calling thread is the UI thread.
    virtual bool IsCurrent() const = 0;
};

// The UserInterface of a command that runs on a worker thread: every call reaches target on
// the UI thread. Questions, dialogs and notices wait for the person's answer; status texts
// and progress are posted, so the work does not wait for a repaint. target must outlive every
// call posted to the UI thread (the window's interface does).
//
// A stop answers every waiting call that has not yet reached the person, and every later one,
// as Cancel would (No, no file, Cancel; a notice is not shown): the UI thread may be the one
// that stops the work and then waits for it, and must never wait for a worker that waits for
// it.
class UiThreadForwarder final : public UserInterface {
  public:
    UiThreadForwarder(UserInterface& target, UiThread& ui_thread, const StopToken* stop = nullptr)
        : target_(target), ui_thread_(ui_thread), stop_(stop) {}

    // The reports are posted: the work does not wait for the window.
    void SetStatus(std::string_view text) override;
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;
    void RequestQuit() override;

    // The dialogs wait for the person, or for a stop.
    void Notice(std::string_view text) override;
    bool Question(std::string_view text) override;
    void StopNotice(std::string_view text) override;
    void FileErrorNotice(std::string_view path, std::string_view reason) override;
    std::optional<std::string> OpenFile(FileToOpen which, const std::string& directory) override;
    DialogResult RunRecipientDialog(RecipientDialogData& dialog) override;
    DialogResult RunArchiveNameDialog(ArchiveNameDialogData& dialog,
                                      const std::string& directory) override;

  private:
    // Runs call on the UI thread and waits until it has returned; what it throws is thrown
    // here. false, with call never run, when a stop came before the UI thread began it.
    bool Await(const std::function<void()>& call);

    UserInterface& target_;
    UiThread& ui_thread_;
    const StopToken* stop_;
};

}  // namespace morvik::files
