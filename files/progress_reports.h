#pragma once

#include <cstdint>
#include <string_view>

namespace morvik::files {

// What a command tells the window without waiting for it: a worker posts these and goes on,
// so they return nothing and nothing in the work depends on when they are shown.
class ProgressReports {
  public:
    virtual ~ProgressReports() = default;

    // The status bar's message pane, repainted at once.
    virtual void SetStatus(std::string_view text) = 0;
    // Long work: how far the work named by the current status text has got.
    virtual void ShowProgress(std::uint64_t done, std::uint64_t total) = 0;

    // End the program once the running command returns.
    virtual void RequestQuit() = 0;
};

}  // namespace morvik::files
