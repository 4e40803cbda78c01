#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/profile.h"
#include "shell/frame_state.h"

class QWidget;

namespace morvik::shell {

class StatusBar;

// Runs the file commands and drops off the GUI thread, one at a time, talking to the person
// through the main window. Everything here is called on the GUI thread.
class BackgroundCommands {
  public:
    // What the person's windows are: the main window (parent of every dialog and message box)
    // and its status bar.
    BackgroundCommands(QWidget& main_window, StatusBar*& status_bar,
                       const settings::Profile& profile);
    ~BackgroundCommands();
    BackgroundCommands(const BackgroundCommands&) = delete;
    BackgroundCommands& operator=(const BackgroundCommands&) = delete;

    // Whether a command or a drop is running.
    bool busy() const;

    // Starts a file command (drag-and-drop mode off) or the processing of dropped files, with
    // the options and directories of the state record at this moment; false, with nothing
    // started, while earlier work runs.
    bool StartCommand(const FrameState& state, int command);
    bool StartDrop(const FrameState& state, std::vector<std::string> paths);

    // Asks running work to stop at its next check: what it was writing is removed.
    void RequestStop();

    // Runs on the GUI thread after every command or drop has ended; quit tells whether the
    // work asked for the program to end (a failed write).
    std::function<void(bool quit)> finished;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morvik::shell
