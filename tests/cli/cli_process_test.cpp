// vembra-cli as a process: what its main sets up before any command runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

#include "cli/cli_fixture.h"
#include "support/child_process.h"

namespace morvik {
namespace {

using testing::ReadFile;

class CliProcess : public testing::CliFilesTest {};

// The state letter of /proc/PID/stat: 'Z' once the process has ended.
char ProcessState(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t after_name = stat.rfind(')');
    return after_name == std::string::npos || after_name + 2 >= stat.size() ? 'Z'
                                                                            : stat[after_name + 2];
}

// The mask of the signals that the process catches, from /proc/PID/status.
unsigned long long CaughtSignals(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return 0;
}

// The handler that turns a fault in a mapped input into a file error belongs to the program,
// not to whichever stream happens to come first: it is there while vembra-cli still waits for
// the password.
TEST_F(CliProcess, InstallsTheSigbusHandlerBeforeAnyCommandRuns) {
    const std::string input = *this / "stdin";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    // Held open for writing, so that the program's open of its input returns at once and its
    // read of the password waits.
    const int writer = ::open(input.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    testing::ChildProcess child(VEMBRA_CLI_PATH,
                                {"--settings", *this / "vembra.ini", "restore", "in/x.AN"}, input,
                                dir().path().string());
    ASSERT_TRUE(child.started());
    // Read on standard input (system call 0, descriptor 0): the password.
    const std::string syscall_file = "/proc/" + std::to_string(child.pid()) + "/syscall";
    while (!ReadFile(syscall_file).starts_with("0 0x0 ")) {
        ASSERT_NE(ProcessState(child.pid()), 'Z') << "vembra-cli ended before reading";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(CaughtSignals(child.pid()) & (1ULL << (SIGBUS - 1)), 0u);
    ::close(writer);
}

}  // namespace
}  // namespace morvik
