#pragma once

#include <string>

#include "framework/message_boxes.h"
#include "settings/profile.h"

namespace morvik::dialogs {

// A failed settings write or read reaches the person: a notice (exclamation icon) naming the
// settings file and the system's reason.

// True when the write succeeded; otherwise shows the notice and answers false.
bool ReportSettingsWrite(const settings::WriteResult& result, const settings::Profile& profile,
                         framework::MessageBoxes& message_boxes);

// Shows the notice for a settings file that exists but cannot be read.
void ReportSettingsRead(const std::string& reason, const settings::Profile& profile,
                        framework::MessageBoxes& message_boxes);

}  // namespace morvik::dialogs
