#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvik::testing {

// A program started in the background, standard input from stdin_path and both output
// streams to /dev/null, so that a test can signal it while it works.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& stdin_path, const std::string& cwd,
                 const std::vector<std::string>& extra_env = {})
        : pid_(SpawnProgram(program, args, stdin_path, "/dev/null", "/dev/null", cwd, extra_env)) {}
    ~ChildProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void Signal(int signal_number) const { ::kill(pid_, signal_number); }
    // The exit status, or 128 + the signal that ended it.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return ExitCodeOf(status);
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

}  // namespace morvik::testing
