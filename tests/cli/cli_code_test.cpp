#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "keys/code_table.h"
#include "keys/key_code.h"

namespace morvik {
namespace {

using testing::RunCli;
using testing::TempDir;

TEST(CliCode, PrintsTheCodeOfThePasswordLine) {
    TempDir dir;
    const auto result = RunCli(dir, {"code"}, "abc\nsecond line is ignored\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string expected = {keys::kCodeTable[4], keys::kCodeTable[72], keys::kCodeTable[18],
                                  keys::kCodeTable[8], keys::kCodeTable[28]};
    EXPECT_EQ(result.out, expected + "\n");
    EXPECT_EQ(RunCli(dir, {"code"}, "abc\r\n").out, expected + "\n");
    EXPECT_EQ(RunCli(dir, {"code"}, "abc").out, expected + "\n");
}

TEST(CliCode, ConvertsTheLocaleEncodingToShiftJis) {
    TempDir dir;
    // The tests run in C.UTF-8: "パスワード" is taken as UTF-8 and derived from its CP932 bytes.
    const auto result = RunCli(dir, {"code"}, "パスワード\n");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, *keys::DeriveKeyCode("\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68") + "\n");
}

// The C and POSIX locales know no Japanese; typed text is taken as UTF-8 there, as the desktop
// program takes it.
TEST(CliCode, TakesTypedTextAsUtf8UnderTheCAndPosixLocales) {
    TempDir dir;
    const std::string expected =
        *keys::DeriveKeyCode("\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68") + "\n";
    const std::vector<std::vector<std::string>> environments = {
        {"LC_ALL=C"}, {"LC_ALL=POSIX"}, {"LC_ALL=", "LC_CTYPE=", "LANG=C"}};
    for (const auto& environment : environments) {
        SCOPED_TRACE(environment.back());
        const auto result = RunCli(dir, {"code"}, "パスワード\n", "", environment);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
}

TEST(CliCode, RefusesWhatCannotBeACode) {
    TempDir dir;
    const auto emoji = RunCli(dir, {"code"}, "\xF0\x9F\x98\x80\n");
    EXPECT_EQ(emoji.exit_code, 1);
    EXPECT_NE(emoji.err.find("CP932"), std::string::npos);
    EXPECT_EQ(emoji.out, "");

    const auto too_long = RunCli(dir, {"code"}, std::string(86, 'a') + "\n");
    EXPECT_EQ(too_long.exit_code, 1);
    EXPECT_NE(too_long.err.find("85"), std::string::npos);

    EXPECT_EQ(RunCli(dir, {"code"}, "").exit_code, 1);

    // A line far longer than any password is refused as such, not taken in part.
    const auto huge = RunCli(dir, {"code"}, std::string(5000, 'a') + "\n");
    EXPECT_EQ(huge.exit_code, 1);
    EXPECT_NE(huge.err.find("longer than"), std::string::npos) << huge.err;
}

}  // namespace
}  // namespace morvik
