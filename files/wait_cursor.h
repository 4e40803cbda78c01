#pragma once

#include "files/user_interface.h"

namespace morvik::files {

// The wait cursor of one command: begun by a step, ended by the command when its work is
// done, and ended in any case when the command leaves, on every way out.
class WaitCursor {
  public:
    explicit WaitCursor(UserInterface& ui) : ui_(ui) {}
    // A window that fails to end the cursor must not end the program from a destructor.
    ~WaitCursor() {
        try {
            End();
        } catch (...) {
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Begin() {
        if (!on_) {
            ui_.BeginWaitCursor();
            on_ = true;
        }
    }
    void End() {
        if (on_) {
            on_ = false;
            ui_.EndWaitCursor();
        }
    }

  private:
    UserInterface& ui_;
    bool on_ = false;
};

}  // namespace morvik::files
