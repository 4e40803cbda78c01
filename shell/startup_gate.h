#pragma once

#include <optional>
#include <string>

#include "framework/message_boxes.h"
#include "settings/profile.h"

namespace morvik::shell {

// The password gate that runs before the main window exists. With no code registered it asks
// for a first password (the registration dialog stores its code); otherwise it asks for the
// password and compares its code with the registered one. Answers the owner's code, or
// std::nullopt when the program must end: registration or password cancelled, wrong password.
// Nothing is shown after the gate's last message.
std::optional<std::string> RunPasswordGate(const settings::Profile& profile,
                                           framework::MessageBoxes& message_boxes);

}  // namespace morvik::shell
