#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace morvik::testing {

struct ProgramResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The test's environment with extra ("NAME=value") entries, which win over the test's own.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : extra) {
            replaced = replaced || added.starts_with(name);
        }
        if (!replaced) {
            env.push_back(text);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts program with args, its three standard streams opened from the given paths (the
// output ones created or emptied), in directory cwd (or the current one), with extra_env added
// to the environment. The child's pid, or -1 when it could not be started.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_path, const std::string& stdout_path,
                          const std::string& stderr_path, const std::string& cwd = "",
                          const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = EnvironmentWith(extra_env);
    std::vector<char*> env;
    for (std::string& entry : env_strings) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A child's exit status from waitpid(), or 128 + the signal that ended it, as a shell says.
inline int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs program with args, standard input from `input`, in directory `cwd` (or the current
// one), with extra_env added to the environment, and collects its exit status and both
// output streams.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::string& cwd = "",
                                const std::vector<std::string>& extra_env = {}) {
    TempDir io;
    WriteFile(io / "in", input);
    ProgramResult result;
    const pid_t pid =
        SpawnProgram(program, args, io / "in", io / "out", io / "err", cwd, extra_env);
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exit_code = ExitCodeOf(status);
    }
    result.out = ReadFile(io / "out");
    result.err = ReadFile(io / "err");
    return result;
}

}  // namespace morvik::testing
