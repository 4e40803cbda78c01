// Stands in for the command runner until the command layer's worker is on this branch: every
// command and drop is refused, so the main window can be built and tested on its own.
#include "shell/command_runner.h"

namespace morvik::shell {

struct CommandRunner::Impl {};

CommandRunner::CommandRunner(QWidget&, StatusBar*&, const settings::Profile&) {}
CommandRunner::~CommandRunner() = default;
bool CommandRunner::busy() const {
    return false;
}
bool CommandRunner::StartCommand(const FrameState&, int) {
    return false;
}
bool CommandRunner::StartDrop(const FrameState&, std::vector<std::string>) {
    return false;
}
void CommandRunner::RequestStop() {}
void CommandRunner::Wait() {}

}  // namespace morvik::shell
