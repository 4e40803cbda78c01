#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/archiver_port.h"
#include "files/block_stream.h"
#include "files/main_frame_state.h"
#include "files/user_interface.h"
#include "settings/profile.h"

namespace morvik::files {

// The file commands of the main window and the processing of dropped files. Each runs to its
// end inside one call, talking to the person only through the UserInterface. A file error
// that a command does not handle ends it with one message naming the file and the system's
// reason; whichever way a command ends, the temporary-archive mark is cleared and the wait
// cursor is off.
class FileCommands {
  public:
    FileCommands(MainFrameState& state, UserInterface& ui, const settings::Profile& profile,
                 ArchiverPort& archiver, std::size_t buffer_size = kDefaultStreamBuffer)
        : state_(state),
          ui_(ui),
          profile_(profile),
          archiver_(archiver),
          buffer_size_(buffer_size) {}

    // The three file commands with drag-and-drop mode off: choose a file, encrypt it for a
    // recipient, for the owner, or restore it. They do nothing and answer false while
    // drag-and-drop mode is on: the command then only selects the processing mode, which is
    // the main window's business.
    bool OnFileEncrypt();
    bool OnFileSimpleEncrypt();
    bool OnFileRestore();

    // Files dropped on the window, full paths in the order given: processed by the mode that
    // the last file command selected, or left alone when none is selected.
    void OnDropFiles(const std::vector<std::string>& paths);

  private:
    enum class Job { kRecipient, kSimple };
    class Run;

    MainFrameState& state_;
    UserInterface& ui_;
    const settings::Profile& profile_;
    ArchiverPort& archiver_;
    std::size_t buffer_size_;
};

}  // namespace morvik::files
