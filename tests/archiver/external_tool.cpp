/*
 * Finds programs on PATH and runs them for the tests, collecting output and exit status. RunTool
 * puts both output streams of the child on one pipe, drains it to the end and only then waits for
 * the child. Failures to start are not thrown: the result keeps its exit code of -1.
 */
#include "archiver/external_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace morvik::archiver::testing {

std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry traditionally means the current directory; it is passed over here.
        if (dir.empty()) {
            continue;
        }
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // Directories usually carry execute permission too, so access alone would accept one.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& cwd) {
    ToolRun run;
    int pipe_fds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 as 1
    // and 2 stay open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        // Reading comes before waiting, since a child that fills the pipe blocks until someone
        // reads. The end is seen only once the write ends are closed, the parent's own included.
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
            }
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(pipe_fds[0]);
    return run;
}

}  // namespace morvik::archiver::testing
