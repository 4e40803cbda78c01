/*
 * Runs vembra-cli's restore command on files it has just encrypted, then checks the exit code, the
 * text on stderr and the names and contents left in the output folder. Tests that need an
 * encrypted file make one in out with MakeEncrypted and restore it into r or the current
 * directory. Encrypting comes before a test changes the owner's code, because encrypt --self and
 * the later password check both use the code in the settings file. Exit code 1 stands for a
 * restore that was refused or failed, 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include "cli/cli_fixture.h"
#include "cli/cli_messages.h"
#include "files/messages.h"

namespace morvik {
namespace {

using testing::CliFilesTest;
using testing::CliSays;
using testing::CodeOf;
using testing::kOtherPassword;
using testing::ReadFile;
using testing::WriteFile;

class CliRestore : public CliFilesTest {
  protected:
    // in/NAME with content, encrypted for the owner to out/NAME-without-extension.AN.
    void MakeEncrypted(const std::string& name, const std::string& content) {
        // The path is absolute here but relative in the command below, which works because Cli
        // runs the program in the test's directory.
        WriteFile(*this / ("in/" + name), content);
        const auto result = Cli({"encrypt", "--self", "--out-dir", "out", "in/" + name});
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        ASSERT_EQ(result.exit_code, 0) << result.err;
    }
};

TEST_F(CliRestore, RestoresIntoTheCurrentDirectoryByDefault) {
    MakeEncrypted("a.txt", "alpha");
    const auto result = Restore({"out/a.AN"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // No --out-dir was given, so the file lands in the test's directory itself, beside in and out.
    EXPECT_EQ(ReadFile(*this / "a.txt"), "alpha");
    EXPECT_TRUE(Exists("out/a.AN"));
}

TEST_F(CliRestore, AWrongPasswordOrNoRegisteredCodeRestoresNothing) {
    MakeEncrypted("a.txt", "alpha");
    struct Case {
        std::string owner;
        std::string input;
        std::string message;
    };
    // The 90-byte password is longer than register accepts, yet gets the same message as any wrong
    // one. The last case has the right password but an empty owner code.
    const Case cases[] = {
        {CodeOf(testing::kOwnerPassword), "wrong-pass\n", std::string(cli::kWrongPassword)},
        {CodeOf(testing::kOwnerPassword), std::string(90, 'a') + "\n",
         std::string(cli::kWrongPassword)},
        {CodeOf(testing::kOwnerPassword), "", "no password"},
        {"", "owner-pass\n", std::string(files::kNoOwnerCode)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        SetOwner(c.owner);
        // Cli is called directly because Restore appends a newline, which would turn the empty
        // input into an empty line.
        const auto result = Cli({"restore", "--out-dir", "r", "out/a.AN"}, c.input);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(Listing("r").empty());
    }
}

// A refused file is skipped with the notice the desktop program shows; the rest are restored.
TEST_F(CliRestore, RefusedFilesAreSkippedWithTheirNoticeAndExitOne) {
    MakeEncrypted("good.txt", "good");
    MakeEncrypted("taken.txt", "new content");
    WriteFile(*this / "r/taken.txt", "old content");
    WriteFile(*this / "in/plain.AN", "not an encrypted file at all");
    ASSERT_EQ(Cli({"encrypt", "--to", CodeOf(kOtherPassword), "--out-dir", "out", "in/good.txt"})
                  .exit_code,
              0);  // out/ANGOFILE.1, for someone else

    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"out/taken.AN", files::SameNameNotice("r/taken.txt")},
        {"in/plain.AN", std::string(files::kCannotRestoreWithPassword)},
        {"out/ANGOFILE.1", std::string(files::kCannotRestoreWithPassword)},
        {"out/missing.AN", "out/missing.AN: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case must start with only taken.txt in r; a good.txt left by the previous case
        // would be refused as a name already in use.
        std::filesystem::remove(dir().path() / "r/good.txt");
        // The refused file comes first, so good.txt appears only if the batch goes on after a
        // refusal.
        const auto result = Restore({"--out-dir", "r", c.input, "out/good.AN"});
        EXPECT_EQ(result.exit_code, 1);
        // The whole of stderr is compared: the file that was restored adds nothing to it.
        EXPECT_EQ(result.err, CliSays(c.message));
        EXPECT_EQ(Listing("r"), (std::vector<std::string>{"good.txt", "taken.txt"}));
        EXPECT_EQ(ReadFile(*this / "r/good.txt"), "good");
        EXPECT_EQ(ReadFile(*this / "r/taken.txt"), "old content");
        EXPECT_TRUE(Exists(c.input) || c.input == "out/missing.AN");
    }
}

TEST_F(CliRestore, ADamagedFileIsNotRestored) {
    MakeEncrypted("a.txt", std::string(5000, 'a'));
    std::string bytes = ReadFile(*this / "out/a.AN");
    // XOR with 1 changes the byte whatever its value. The index needs an encrypted file of more
    // than 3000 bytes, hence the 5000 bytes of content.
    bytes[3000] = static_cast<char>(bytes[3000] ^ 1);
    WriteFile(*this / "out/a.AN", bytes);
    const auto result = Restore({"--out-dir", "r", "out/a.AN"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, CliSays(files::FormatMessage(files::kRestoreNotVerified, {"out/a.AN"})));
    // Not even a partial file may stay behind once verification has failed.
    EXPECT_TRUE(Listing("r").empty());
}

TEST_F(CliRestore, ExtractLeavesAFileThatIsNoArchiveAsItIs) {
    MakeEncrypted("a.txt", "alpha");
    const auto result = Restore({"--extract", "--out-dir", "r", "out/a.AN"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Listing("r"), std::vector<std::string>{"a.txt"});
}

TEST_F(CliRestore, UsageErrorsExitWithTwoBeforeAskingForThePassword) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"restore"},
                                                 {"restore", "--out-dir"},
                                                 {"restore", "--out-dir", "", "x.AN"},
                                                 {"restore", "--compress", "x.AN"}}) {
        const auto result = Cli(args, "owner-pass\n");
        EXPECT_EQ(result.exit_code, 2) << args.back();
        EXPECT_NE(result.err.find("vembra-cli: restore:"), std::string::npos) << result.err;
    }
    // This command line is well formed, so a missing folder gives 1, not 2. x.AN does not exist
    // either, but only the folder is reported.
    const auto no_dir = Restore({"--out-dir", "nowhere", "x.AN"});
    EXPECT_EQ(no_dir.exit_code, 1);
    EXPECT_EQ(no_dir.err, "vembra-cli: nowhere: No such file or directory\n");
}

}  // namespace
}  // namespace morvik
