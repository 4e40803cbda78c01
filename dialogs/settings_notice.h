#pragma once

#include <string>
#include <utility>

#include "framework/message_boxes.h"
#include "settings/profile.h"

namespace morvik::dialogs {

// A failed settings write or read reaches the person: a notice (exclamation icon) naming the
// settings file and the system's reason.

// Collects the writes of one press of a button, so that only the first failure is shown.
class FirstFailedWrite {
  public:
    void Add(settings::WriteResult written) {
        if (result_.ok) {
            result_ = std::move(written);
        }
    }
    const settings::WriteResult& result() const { return result_; }

  private:
    settings::WriteResult result_;
};

// True when the write succeeded; otherwise shows the notice and answers false.
bool ReportSettingsWrite(const settings::WriteResult& result, const settings::Profile& profile,
                         framework::MessageBoxes& message_boxes);

// Shows the notice for a settings file that exists but cannot be read.
void ReportSettingsRead(const std::string& reason, const settings::Profile& profile,
                        framework::MessageBoxes& message_boxes);

}  // namespace morvik::dialogs
