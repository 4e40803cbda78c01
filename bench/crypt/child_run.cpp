/*
 * Starts a program with its three standard streams redirected, waits for it and fills a ChildCost
 * from wait4, which reports the usage of that one child. If the start or the wait fails, exit_code
 * keeps its -1 and the usage fields stay 0.
 */
#include "child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

namespace morvik::bench {

namespace {

double Seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

}  // namespace

ChildCost RunChild(const std::vector<std::string>& argv, const std::string& stdin_path,
                   const std::string& stderr_path) {
    // posix_spawnp takes char* and not const char*, so the arguments are copied; the pointers hold
    // as long as strings is left alone.
    std::vector<std::string> strings = argv;
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2,
                                     stderr_path.empty() ? "/dev/null" : stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildCost cost;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            // A child killed by a signal is reported as shells do: SIGKILL, 9, becomes 137.
            cost.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            cost.user_seconds = Seconds(usage.ru_utime);
            cost.system_seconds = Seconds(usage.ru_stime);
            cost.peak_rss_kib = usage.ru_maxrss;
        }
    }
    // The wall time includes starting the program, not just its own work.
    cost.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return cost;
}

}  // namespace morvik::bench
