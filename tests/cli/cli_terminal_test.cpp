// vembra-cli at its password prompt on a pseudo-terminal, as a person meets it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_test_support.h"
#include "keys/key_code.h"
#include "keys/password_text.h"
#include "support/run_program.h"

namespace morvik {
namespace {

using testing::EnvironmentWith;
using testing::ExitCodeOf;
using testing::OwnerCodeIn;
using testing::TempDir;

constexpr std::string_view kPrompt = "パスワード: ";
constexpr std::string_view kConfirmPrompt = "パスワード (確認): ";

// Only against a hang of the program under test: no outcome depends on how long anything takes.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

// vembra-cli with its settings in dir, on the slave side of a new pseudo-terminal as its
// controlling terminal, so that its prompt and Ctrl-C work as they do for a person.
class TerminalSession {
  public:
    TerminalSession(const TempDir& dir, const std::vector<std::string>& args) {
        std::vector<std::string> argv_strings = {VEMBRA_CLI_PATH, "--settings", dir / "vembra.ini"};
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<std::string> env_strings = EnvironmentWith({});
        std::vector<char*> argv;
        for (std::string& arg : argv_strings) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (std::string& entry : env_strings) {
            env.push_back(entry.data());
        }
        env.push_back(nullptr);
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::execve(argv[0], argv.data(), env.data());
            ::_exit(127);
        }
        // The slave stays open here too, so that its settings can be read after the program.
        if (master_ >= 0) {
            slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~TerminalSession() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        for (const int fd : {master_, slave_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool started() const { return pid_ > 0 && slave_ >= 0; }
    pid_t pid() const { return pid_; }

    // Reads what the program writes until text has appeared after what earlier calls saw.
    bool ReadUntil(std::string_view text) {
        const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
        while (output_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up || !ReadSome(1000)) {
                return false;
            }
        }
        seen_ = output_.find(text, seen_) + text.size();
        return true;
    }
    // Waits until the program has turned the terminal's echo off.
    bool WaitForEchoOff() {
        const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
        while (EchoOn()) {
            if (std::chrono::steady_clock::now() > give_up) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void Type(std::string_view keys) const {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    bool EchoOn() const {
        termios settings{};
        return ::tcgetattr(slave_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // The exit status, or 128 + the signal that ended the program; reads the rest of its
    // output first.
    int Wait() {
        const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
        while (ReadSome(100)) {
            if (std::chrono::steady_clock::now() > give_up) {
                ::kill(pid_, SIGKILL);
            }
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return ExitCodeOf(status);
    }
    const std::string& output() const { return output_; }

  private:
    // False at the end of the output (or when nothing comes within timeout_ms).
    bool ReadSome(int timeout_ms) {
        pollfd ready = {master_, POLLIN, 0};
        if (::poll(&ready, 1, timeout_ms) <= 0) {
            return !waited_ && !Exited();
        }
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    // Whether the program has ended, leaving it to Wait to collect.
    bool Exited() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool waited_ = false;
    std::string output_;
    std::size_t seen_ = 0;
};

// Ctrl-C (the terminal's interrupt character) or SIGTERM while the password is being typed:
// the program puts echo back and ends with the shell's status for the signal.
TEST(CliTerminal, AStopAtThePasswordPromptGivesTheTerminalBackItsEcho) {
    struct Case {
        std::vector<std::string> args;
        int prompts_answered;  // typed lines before the stop
        bool by_key;           // Ctrl-C typed, else SIGTERM sent
        int status;
    };
    const Case cases[] = {
        {{"code"}, 0, true, 130},     {{"code"}, 0, false, 143},     {{"register"}, 0, true, 130},
        {{"register"}, 1, true, 130}, {{"register"}, 1, false, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " after " + std::to_string(c.prompts_answered) +
                     (c.by_key ? " lines, Ctrl-C" : " lines, SIGTERM"));
        TempDir dir;
        TerminalSession session(dir, c.args);
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.EchoOn());
        ASSERT_TRUE(session.ReadUntil(kPrompt)) << session.output();
        if (c.prompts_answered == 1) {
            ASSERT_TRUE(session.WaitForEchoOff());
            session.Type("abcdefg\n");
            ASSERT_TRUE(session.ReadUntil(kConfirmPrompt)) << session.output();
        }
        ASSERT_TRUE(session.WaitForEchoOff());
        if (c.by_key) {
            session.Type("pass\x03");
        } else {
            ::kill(session.pid(), SIGTERM);
        }
        EXPECT_EQ(session.Wait(), c.status) << session.output();
        EXPECT_TRUE(session.EchoOn());
        EXPECT_EQ(OwnerCodeIn(dir), "");
    }
}

TEST(CliTerminal, RegisterAsksTwiceAndRefusesTwoDifferentPasswords) {
    struct Case {
        const char* again;
        int status;
    };
    for (const Case c : {Case{"abcdefg\n", 0}, Case{"abcdefh\n", 1}}) {
        SCOPED_TRACE(c.again);
        TempDir dir;
        TerminalSession session(dir, {"register"});
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.ReadUntil(kPrompt)) << session.output();
        ASSERT_TRUE(session.WaitForEchoOff());
        session.Type("abcdefg\n");
        ASSERT_TRUE(session.ReadUntil(kConfirmPrompt)) << session.output();
        ASSERT_TRUE(session.WaitForEchoOff());
        session.Type(c.again);
        EXPECT_EQ(session.Wait(), c.status) << session.output();
        EXPECT_TRUE(session.EchoOn());
        const std::string code = *keys::DeriveKeyCode("abcdefg");
        // Typed text is never echoed, and the code is printed only when it was registered.
        EXPECT_EQ(session.output().find("abcdef"), std::string::npos) << session.output();
        if (c.status == 0) {
            EXPECT_EQ(OwnerCodeIn(dir), code);
            EXPECT_NE(session.output().find(code), std::string::npos) << session.output();
        } else {
            EXPECT_EQ(OwnerCodeIn(dir), "");
            EXPECT_NE(session.output().find("differ"), std::string::npos) << session.output();
        }
    }
}

}  // namespace
}  // namespace morvik
