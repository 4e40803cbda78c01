#include "cli/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "keys/password_text.h"

namespace morvik::cli {

namespace {

// Turns terminal echo off for its lifetime, when standard input is a terminal.
class EchoOff {
  public:
    EchoOff() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return active_; }

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::optional<std::string> ReadPassword(std::istream& in, std::ostream& err) {
    const bool terminal = &in == &std::cin && ::isatty(STDIN_FILENO);
    if (terminal) {
        err << "パスワード: " << std::flush;
    }
    std::string line;
    bool got;
    {
        std::optional<EchoOff> quiet;
        if (terminal) {
            quiet.emplace();
        }
        got = static_cast<bool>(std::getline(in, line));
    }
    if (terminal) {
        err << '\n';
    }
    if (!got) {
        err << "vembra-cli: no password on standard input\n";
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::optional<std::string> cp932 = keys::LocaleToCp932(line);
    if (!cp932) {
        err << "vembra-cli: the password has a character that Shift-JIS (CP932) cannot hold, "
               "or is not valid in the locale's encoding\n";
    }
    return cp932;
}

}  // namespace morvik::cli
