#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/user_interface.h"

namespace morvik::testing {

// Records every call in order, as "notice: <text>" or "repaint".
class RecordingUi : public files::UserInterface {
  public:
    void Notice(std::string_view text) override {
        events.push_back("notice: " + std::string(text));
    }
    void Repaint() override { events.push_back("repaint"); }

    std::vector<std::string> events;
};

}  // namespace morvik::testing
