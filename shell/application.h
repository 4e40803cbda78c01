#pragma once

#include <memory>
#include <string>

#include "base/secret_bytes.h"
#include "framework/message_boxes.h"
#include "settings/profile.h"
#include "shell/file_browser_view.h"

namespace morvik::shell {

class CMainFrame;

// The application: runs the password gate and, when it is passed, creates and shows the main
// window. The command line is ignored.
class CVembraApp {
  public:
    // settings_path: the settings file (settings::SettingsPathForProgram of the program file).
    explicit CVembraApp(std::string settings_path, VolumeSource volumes = SystemVolumes());
    ~CVembraApp();
    CVembraApp(const CVembraApp&) = delete;
    CVembraApp& operator=(const CVembraApp&) = delete;

    // True when the main window is shown and the event loop should run; false when the gate
    // refused the start, with no window ever shown and nothing more to show.
    bool InitInstance();

    CMainFrame* main_frame() const { return frame_.get(); }
    const settings::Profile& profile() const { return profile_; }

  private:
    // Typed passwords pass through Qt's own buffers (line edits, their undo history, key and
    // input method events), which nothing here can wipe: the process stays undumpable for the
    // application's whole life, from before the first password dialog.
    base::UndumpableScope undumpable_;
    settings::Profile profile_;
    VolumeSource volumes_;
    // The gate's boxes have no window to sit on yet.
    framework::QtMessageBoxes gate_boxes_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace morvik::shell
