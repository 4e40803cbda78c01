/*
 * Runs vembra-cli as a child process and checks what a calling script sees: exit status, standard
 * output and standard error. A table of argument lists covers most of it; each row goes through
 * RunProgram, and its two expectations go through Check. Help is matched by its beginning or by
 * words in it, while the version, key codes and error messages must match to the last byte. The
 * final test spawns the program on real files instead, so that its standard output can be a device
 * that refuses writes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/cli_test_support.h"
#include "keys/key_code.h"

namespace morvik {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;

// How a standard stream must look after one run.
struct Expect {
    // The default kind is kEmpty, so an Expect made from {} demands silence; text is not looked at
    // then.
    enum Kind { kEmpty, kEquals, kStartsWith } kind = kEmpty;
    std::string text;
};
Expect Empty() {
    return {};
}
Expect Equals(std::string text) {
    return {Expect::kEquals, std::move(text)};
}
Expect StartsWith(std::string text) {
    return {Expect::kStartsWith, std::move(text)};
}

// Uses EXPECT, not ASSERT, so a mismatch on one stream still lets the other stream and the
// remaining cases be checked. The stream name tells the two apart in a failure.
void Check(const Expect& expect, const std::string& actual, const char* stream) {
    switch (expect.kind) {
        case Expect::kEmpty:
            EXPECT_EQ(actual, "") << stream;
            break;
        case Expect::kEquals:
            EXPECT_EQ(actual, expect.text) << stream;
            break;
        case Expect::kStartsWith:
            // EXPECT_TRUE alone would only report false, so the whole output is added to the
            // message.
            EXPECT_TRUE(actual.starts_with(expect.text)) << stream << ": " << actual;
            break;
    }
}

// Callers may append the start of the argument list to pin more than the name: "code\n" matches
// only if the usage line ends right after the command.
std::string CommandUsage(const std::string& command) {
    return "usage: vembra-cli " + command;
}

TEST(CliUsage, ArgumentFormsGiveTheirExitStatusAndOutput) {
    TempDir dir;
    const std::string settings = dir / "vembra.ini";
    // The expected code is derived from "abc" while the program is given "abc\n", so a match also
    // shows that the line end is not taken as part of the password.
    const std::string code = *keys::DeriveKeyCode("abc") + "\n";
    const std::string version = std::string("vembra-cli (Morvik) ") + MORVIK_VERSION + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exit_code;
        Expect out;
        Expect err;
    };
    // Status 0 is success, 2 a usage error and 1 a failure while running. Bad command lines around
    // code still get a valid password line, so their status 2 comes from the arguments and not
    // from a missing password.
    const Case cases[] = {
        // Help and version, on standard output.
        {{"--help"}, "", 0, StartsWith("usage: vembra-cli [--settings FILE] COMMAND"), Empty()},
        {{"-h"}, "", 0, StartsWith("usage: vembra-cli [--settings FILE] COMMAND"), Empty()},
        {{"help"}, "", 0, StartsWith("usage: vembra-cli [--settings FILE] COMMAND"), Empty()},
        {{"help", "--help"},
         "",
         0,
         StartsWith("usage: vembra-cli [--settings FILE] COMMAND"),
         Empty()},
        {{"--settings=" + settings, "--help"}, "", 0, StartsWith("usage: vembra-cli"), Empty()},
        {{"--version"}, "", 0, Equals(version), Empty()},
        {{"help", "encrypt"}, "", 0, StartsWith(CommandUsage("encrypt (--to CODE")), Empty()},
        {{"encrypt", "--help"}, "", 0, StartsWith(CommandUsage("encrypt (--to CODE")), Empty()},
        {{"encrypt", "--self", "-h", "a.txt"}, "", 0, StartsWith(CommandUsage("encrypt")), Empty()},
        {{"restore", "--help"}, "", 0, StartsWith(CommandUsage("restore [--extract]")), Empty()},
        {{"register", "-h"}, "", 0, StartsWith(CommandUsage("register [--force]")), Empty()},
        {{"code", "--help"}, "abc\n", 0, StartsWith(CommandUsage("code\n")), Empty()},
        // Both forms of --settings, and "--" before the command.
        {{"--settings", settings, "code"}, "abc\n", 0, Equals(code), Empty()},
        {{"--settings=" + settings, "code"}, "abc\n", 0, Equals(code), Empty()},
        {{"--", "code"}, "abc\n", 0, Equals(code), Empty()},
        {{"--settings=" + settings, "--", "code"}, "abc\n", 0, Equals(code), Empty()},
        // After "--" a help option is an argument like any other.
        {{"code", "--", "--help"},
         "abc\n",
         2,
         Empty(),
         Equals("vembra-cli: code: takes no arguments (see vembra-cli code --help)\n")},
        {{"code", "extra"},
         "abc\n",
         2,
         Empty(),
         Equals("vembra-cli: code: takes no arguments (see vembra-cli code --help)\n")},
        {{"--", "--help"},
         "",
         2,
         Empty(),
         Equals("vembra-cli: unknown command --help (see vembra-cli --help)\n")},
        // Usage errors.
        {{}, "", 2, Empty(), Equals("vembra-cli: no command given (see vembra-cli --help)\n")},
        {{"nosuch"},
         "",
         2,
         Empty(),
         Equals("vembra-cli: unknown command nosuch (see vembra-cli --help)\n")},
        {{"--bogus", "code"},
         "abc\n",
         2,
         Empty(),
         Equals("vembra-cli: unknown option --bogus (see vembra-cli --help)\n")},
        {{"--settings"},
         "",
         2,
         Empty(),
         Equals("vembra-cli: missing the value of --settings (see vembra-cli --help)\n")},
        {{"--settings=", "code"},
         "abc\n",
         2,
         Empty(),
         Equals("vembra-cli: --settings needs a file name (see vembra-cli --help)\n")},
        {{"--settings", settings, "--settings=" + settings, "code"},
         "abc\n",
         2,
         Empty(),
         Equals("vembra-cli: repeated option --settings (see vembra-cli --help)\n")},
        {{"help", "nosuch"},
         "",
         2,
         Empty(),
         Equals("vembra-cli: help takes one command name (see vembra-cli --help)\n")},
        // The password of `code`: an empty line is a usage error, no line at all a failure.
        {{"code"},
         "\n",
         2,
         Empty(),
         Equals("vembra-cli: code: the password is empty (see vembra-cli code --help)\n")},
        {{"code"}, "", 1, Empty(), Equals("vembra-cli: no password on standard input\n")},
    };
    for (const Case& c : cases) {
        // The leading :: is needed: inside morvik, plain testing would find morvik::testing.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The temporary directory is the working directory, which matters for the rows that give
        // no --settings.
        const ProgramResult result = RunProgram(VEMBRA_CLI_PATH, c.args, c.input, dir.path());
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        Check(c.out, result.out, "standard output");
        Check(c.err, result.err, "standard error");
    }
}

TEST(CliUsage, HelpExplainsEveryCommandAndTheConventions) {
    const auto help = RunProgram(VEMBRA_CLI_PATH, {"--help"}, "");
    EXPECT_EQ(help.exit_code, 0);
    // Each word may stand anywhere in the help, so its layout and order can change without
    // breaking this test.
    for (const char* word : {"code", "register", "--force", "encrypt", "--to CODE", "--self",
                             "--compress", "--compress-all NAME.LZH", "--out-dir DIR", "restore",
                             "--extract", "FILE.AN...", "--settings FILE", "--settings=FILE",
                             "--version", "help [COMMAND]", "\"--\"", "Exit status"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

// Output that does not arrive is a failure: a script must not take a lost code for one.
TEST(CliUsage, AFailedWriteToStandardOutputExitsWithOne) {
    // Only the first list spells out its type; the range-for deduces the element type from it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"code"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(args.front());
        TempDir io;
        // Only code needs this password: without one it would exit with 1 before it had anything
        // to write, and the status alone would not show the difference.
        testing::WriteFile(io / "in", "abc\n");
        // Every write to /dev/full fails with ENOSPC, which gives the "No space left on device"
        // expected below.
        const pid_t pid =
            testing::SpawnProgram(VEMBRA_CLI_PATH, args, io / "in", "/dev/full", io / "err");
        // Must stop here on failure: waitpid with -1 would wait for any child.
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(testing::ExitCodeOf(status), 1);
        EXPECT_EQ(testing::ReadFile(io / "err"),
                  "vembra-cli: cannot write to standard output: No space left on device\n");
    }
}

}  // namespace
}  // namespace morvik
