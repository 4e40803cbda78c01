#pragma once

#include <string_view>

namespace morvik::files {

// Everything a person sees or answers while a command runs reaches the core through this
// interface. The GUI implements it with real windows; tests use a scripted fake that records
// every call.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // A message with an OK button and the exclamation icon.
    virtual void Notice(std::string_view text) = 0;
    // Paint the main window now.
    virtual void Repaint() = 0;
};

}  // namespace morvik::files
