#pragma once

#include <string>
#include <vector>

namespace morvik::archiver::testing {

// The full path of a program found on PATH, or empty.
std::string FindTool(const std::string& name);

// True when the environment says this is a CI run (CI=true), where a missing tool is a
// failure rather than a reason to skip.
bool RunningInCi();

struct ToolRun {
    int exit_code = -1;  // -1 when it could not be started or was killed
    std::string output;  // stdout and stderr together
};

// Runs argv[0] (a path) with its arguments directly, no shell, in directory cwd (or the
// current one when empty), with stdin from /dev/null.
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& cwd = {});

}  // namespace morvik::archiver::testing

// Finds a tool or ends the test: skipped with a message on a developer's machine, failed
// under CI=true. Sets `var` to the tool's path.
#define MORVIK_REQUIRE_TOOL(var, name)                                                 \
    const std::string var = ::morvik::archiver::testing::FindTool(name);               \
    if (var.empty()) {                                                                 \
        if (::morvik::archiver::testing::RunningInCi()) {                              \
            GTEST_FAIL() << "the tool '" << (name) << "' is missing (install it with " \
                         << "scripts/install-deps.sh)";                                \
        }                                                                              \
        GTEST_SKIP() << "the tool '" << (name) << "' is not installed; skipping";      \
    }
