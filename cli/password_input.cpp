#include "cli/password_input.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "cli/signals.h"
#include "keys/password_text.h"

namespace morvik::cli {

namespace {

// Bytes of CP932 that a line of typed text can take: two per byte covers every encoding a
// terminal sends.
constexpr std::size_t kCp932Room = 2 * kMaxPasswordLineBytes;

// Turns terminal echo off for its lifetime. A stop signal meanwhile puts the terminal back
// before it ends the program.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) {
            return;
        }
        at_once_.emplace(fd_, saved_);
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) {
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
    std::optional<StopAtOnce> at_once_;
};

enum class LineRead { kLine, kEndOfInput, kTooLong, kError };

// Reads one line into line, without its end, byte by byte so that nothing past it is taken
// and nothing of it lands in a buffer of someone else's.
LineRead ReadLine(std::istream& in, base::SecretBytes& line) {
    const bool from_stdin = &in == &std::cin;
    bool too_long = false;
    bool any = false;
    for (;;) {
        char byte = 0;
        if (from_stdin) {
            const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return LineRead::kError;
            }
            if (got == 0) {
                break;
            }
        } else if (!in.get(byte)) {
            break;
        }
        any = true;
        if (byte == '\n') {
            break;
        }
        too_long = too_long || !line.PushBack(byte);
        byte = 0;
    }
    if (too_long) {
        line.Clear();
        return LineRead::kTooLong;
    }
    if (!any) {
        return LineRead::kEndOfInput;
    }
    if (!line.empty() && line.view().back() == '\r') {
        line.Resize(line.size() - 1);
    }
    return LineRead::kLine;
}

// Asks for one line with prompt on a terminal, or reads it from whatever standard input is.
std::optional<base::SecretBytes> ReadOnePassword(std::istream& in, std::ostream& err, bool terminal,
                                                 const char* prompt) {
    base::SecretBytes line(kMaxPasswordLineBytes);
    LineRead read;
    if (terminal) {
        err << prompt << std::flush;
        {
            const EchoOff quiet(STDIN_FILENO);
            read = ReadLine(in, line);
        }
        err << '\n';
    } else {
        const StopAtOnce at_once;
        read = ReadLine(in, line);
    }
    switch (read) {
        case LineRead::kLine:
            break;
        case LineRead::kEndOfInput:
            err << "vembra-cli: no password on standard input\n";
            return std::nullopt;
        case LineRead::kTooLong:
            err << "vembra-cli: the password line is longer than " << kMaxPasswordLineBytes
                << " bytes\n";
            return std::nullopt;
        case LineRead::kError:
            err << "vembra-cli: standard input cannot be read\n";
            return std::nullopt;
    }
    base::SecretBytes cp932(kCp932Room);
    if (!keys::LocaleToCp932(line.view(), cp932)) {
        err << "vembra-cli: the password has a character that Shift-JIS (CP932) cannot hold, "
               "or is not valid in the locale's encoding\n";
        return std::nullopt;
    }
    return cp932;
}

}  // namespace

std::optional<base::SecretBytes> ReadPassword(std::istream& in, std::ostream& err,
                                              PasswordEntry entry) {
    const bool terminal = &in == &std::cin && ::isatty(STDIN_FILENO);
    std::optional<base::SecretBytes> password = ReadOnePassword(in, err, terminal, "パスワード: ");
    if (!password || !terminal || entry != PasswordEntry::kConfirmOnTerminal) {
        return password;
    }
    const std::optional<base::SecretBytes> again =
        ReadOnePassword(in, err, terminal, "パスワード (確認): ");
    if (!again) {
        return std::nullopt;
    }
    if (again->view() != password->view()) {
        err << "vembra-cli: the two passwords typed differ\n";
        return std::nullopt;
    }
    return password;
}

}  // namespace morvik::cli
