#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/posix_io.h"
#include "cli/cli_messages.h"
#include "cli/cli_test_support.h"
#include "keys/key_code.h"
#include "keys/password_text.h"

namespace morvik {
namespace {

using testing::OwnerCodeIn;
using testing::RunCli;
using testing::TempDir;

TEST(CliRegister, StoresAndPrintsTheCodeOfPasswordsOfFiveToTwentyBytes) {
    // Lengths count CP932 bytes: a full-width character is two.
    for (const std::string password :
         {"abcde", "abcdefghijklmnopqrst", "ああa", "ああああああああああ"}) {
        SCOPED_TRACE(password);
        TempDir dir;
        const auto result = RunCli(dir, {"register"}, password + "\n");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const std::string code = *keys::DeriveKeyCode(*keys::Utf8ToCp932(password));
        EXPECT_EQ(result.out, code + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(OwnerCodeIn(dir), code);
    }
}

TEST(CliRegister, RefusesPasswordsItCannotRegisterAndWritesNothing) {
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"abcd\n", std::string(cli::kPasswordTooShort)},
        {"\n", std::string(cli::kPasswordTooShort)},
        {"abcdefghijklmnopqrstu\n", std::string(cli::kPasswordTooLong)},
        {"ああああああああああa\n", std::string(cli::kPasswordTooLong)},  // 21 bytes
        {"abcde\xF0\x9F\x98\x80\n", "CP932"},                             // no CP932 form
        {"", "no password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        const auto result = RunCli(dir, {"register"}, c.input);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "vembra.ini"));
    }
}

TEST(CliRegister, ReplacesARegisteredCodeOnlyWithForce) {
    TempDir dir;
    ASSERT_EQ(RunCli(dir, {"register"}, "first-pass\n").exit_code, 0);
    const std::string first = OwnerCodeIn(dir);

    const auto refused = RunCli(dir, {"register"}, "second-pass\n");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(OwnerCodeIn(dir), first);

    const auto forced = RunCli(dir, {"register", "--force"}, "second-pass\n");
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(OwnerCodeIn(dir), *keys::DeriveKeyCode("second-pass"));
    EXPECT_EQ(forced.out, OwnerCodeIn(dir) + "\n");

    // A refused password under --force leaves the registered code alone.
    EXPECT_EQ(RunCli(dir, {"register", "--force"}, "abc\n").exit_code, 1);
    EXPECT_EQ(OwnerCodeIn(dir), *keys::DeriveKeyCode("second-pass"));
}

// A settings file that cannot be read cannot say whether a code is registered: register
// neither asks for the password nor writes, even with --force (the write would replace the
// file with a one-key file). A write that fails is reported with its reason.
TEST(CliRegister, SettingsThatCannotBeReadOrWrittenAreReportedAndNothingIsStored) {
    for (const bool force : {false, true}) {
        TempDir dir;
        std::filesystem::create_directory(dir / "vembra.ini");
        std::vector<std::string> args = {"register"};
        if (force) {
            args.push_back("--force");
        }
        const auto result = RunCli(dir, args, "swordfish\n");
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find("cannot be read: " + base::ErrnoText(EISDIR)), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "vembra.ini"));
    }
    // A settings file that does not exist in a directory that cannot be made: the read finds
    // nothing (ENOENT), the write fails, for root too.
    TempDir dir;
    const auto result = testing::RunProgram(
        VEMBRA_CLI_PATH, {"--settings", "/proc/self/morvik-none/vembra.ini", "register"},
        "swordfish\n", dir.path().string());
    EXPECT_EQ(result.exit_code, 1);
    const std::string said =
        "/proc/self/morvik-none/vembra.ini: the settings file cannot be "
        "written: ";
    const std::size_t at = result.err.find(said);
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_GT(result.err.size(), at + said.size() + 1) << "no reason given: " << result.err;
    EXPECT_EQ(result.out, "");
}

// A settings file that the person made read-only (0444) is not replaced behind their back,
// not even by root: the registration fails with its notice and the file stays as it was.
TEST(CliRegister, AReadOnlySettingsFileIsNotReplaced) {
    TempDir dir;
    testing::WriteFile(dir / "vembra.ini", "[DEFAULT]\nLHA-A=1\n");
    ASSERT_EQ(::chmod((dir / "vembra.ini").c_str(), 0444), 0);
    const auto result = RunCli(dir, {"register"}, "swordfish\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("the settings file cannot be written: " + base::ErrnoText(EACCES)),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(testing::ReadFile(dir / "vembra.ini"), "[DEFAULT]\nLHA-A=1\n");
}

TEST(CliRegister, UsageErrorsExitWithTwo) {
    TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"register", "file"},
                                                 {"register", "--force=yes"},
                                                 {"register", "--bogus"},
                                                 {"register", "--force", "--force"}}) {
        const auto result = RunCli(dir, args, "abcdefg\n");
        EXPECT_EQ(result.exit_code, 2) << args.back();
        EXPECT_NE(result.err.find("vembra-cli: register:"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "vembra.ini"));
}

}  // namespace
}  // namespace morvik
