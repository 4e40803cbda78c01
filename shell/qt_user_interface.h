#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "files/user_interface.h"
#include "framework/message_boxes.h"

class QWidget;

namespace morvik::shell {

class StatusBar;

// The core's interface with real windows, on the GUI thread: the status pane, message boxes
// and dialogs on the main window, the open-file dialog. Work on a worker thread reaches it
// through files::UiThreadForwarder. It also keeps the wait cursor, which the core knows
// nothing of: on while a command runs, the normal cursor while a box or dialog of the command
// waits for the person.
class QtUserInterface final : public files::UserInterface {
  public:
    // status_bar is looked up at every use: the person may hide the bar (and so destroy it).
    QtUserInterface(QWidget& main_window, StatusBar*& status_bar);
    ~QtUserInterface() override;

    void SetStatus(std::string_view text) override;
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;
    void Notice(std::string_view text) override;
    bool Question(std::string_view text) override;
    void StopNotice(std::string_view text) override;
    void FileErrorNotice(std::string_view path, std::string_view reason) override;
    std::optional<std::string> OpenFile(files::FileToOpen which,
                                        const std::string& directory) override;
    files::DialogResult RunRecipientDialog(files::RecipientDialogData& dialog) override;
    files::DialogResult RunArchiveNameDialog(files::ArchiveNameDialogData& dialog,
                                             const std::string& directory) override;
    void RequestQuit() override;

    // Whether the running work asked for the program to end; cleared by taking it.
    bool TakeQuitRequest() { return quit_requested_.exchange(false); }
    // A command starts or has ended: the wait cursor shows in between.
    void BeginWork();
    void EndWork();

  private:
    // Every message box and dialog is followed by a repaint of the main window before its
    // answer goes back to the work, so that no trace of the box stays on the window while
    // the work goes on.
    void RepaintAfterBox();
    // The person's turn: the normal cursor for as long as it lives.
    class PersonsTurn;
    // Shows the cursor that the work and the person's turn call for.
    void ShowCursor();

    QWidget& main_window_;
    StatusBar*& status_bar_;
    framework::QtMessageBoxes message_boxes_;
    std::atomic<bool> quit_requested_{false};
    bool working_ = false;
    int persons_turns_ = 0;
    bool cursor_overridden_ = false;
};

// A text of the core (UTF-8, file names as the file system's bytes) for the screen.
QString FromCore(std::string_view text);

}  // namespace morvik::shell
