#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "base/temp_owner.h"
#include "cli/cli_fixture.h"
#include "cli/private_temp_dir.h"
#include "support/child_process.h"

// The default run kills a few times per mode; the long run (label "long") sets these higher.
#ifndef MORVIK_CRASH_KILLS_PER_MODE
#define MORVIK_CRASH_KILLS_PER_MODE 4
#endif
#ifndef MORVIK_CRASH_LARGE_MIB
#define MORVIK_CRASH_LARGE_MIB 24
#endif
#ifndef MORVIK_CRASH_TEXT_MIB
#define MORVIK_CRASH_TEXT_MIB 4
#endif

namespace morvik {
namespace {

using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string TextContent(std::size_t n) {
    std::string text;
    for (int i = 0; text.size() < n; ++i) {
        text += "record " + std::to_string(i) + ": a line of text that packs rather well\n";
    }
    text.resize(n);
    return text;
}

// vembra-cli killed at random moments while it encrypts, restores, restores with extraction
// and packs. After every kill: the inputs are as they were, every output is either absent or
// complete, and nothing else of ours is left that a person could take for a file; the
// private directory a kill leaves in $TMPDIR is recognised and removed by the next start.
class CliCrash : public testing::CliFilesTest {
  protected:
    CliCrash()
        : large_(testing::RandomBytes(MORVIK_CRASH_LARGE_MIB * kMiB, 5)),
          text_(TextContent(MORVIK_CRASH_TEXT_MIB * kMiB)),
          random_(std::random_device{}()) {
        for (const char* sub : {"tmp", "x"}) {
            std::filesystem::create_directory(*this / sub);
        }
        WriteFile(*this / "in/large.bin", large_);
        WriteFile(*this / "in/pack.txt", text_);
        WriteFile(password_ / "password", std::string(testing::kOwnerPassword) + "\n");
    }

    std::vector<std::string> Env() const { return {"TMPDIR=" + (*this / "tmp")}; }
    testing::ProgramResult Run(std::vector<std::string> args, const std::string& input = "") {
        return testing::RunCli(dir(), std::move(args), input, dir().path().string(), Env());
    }
    testing::ProgramResult RestoreInto(const std::string& folder, const std::string& file,
                                       bool extract = false) {
        std::vector<std::string> args = {"restore", "--out-dir", folder, file};
        if (extract) {
            args.insert(args.begin() + 1, "--extract");
        }
        return Run(args, std::string(testing::kOwnerPassword) + "\n");
    }

    // Runs vembra-cli with args and sends it `signal_number` after a random part of
    // `longest`; its exit status.
    int RunAndSignal(const std::vector<std::string>& args, Clock::duration longest,
                     int signal_number) {
        std::vector<std::string> full = {"--settings", *this / "vembra.ini"};
        full.insert(full.end(), args.begin(), args.end());
        testing::ChildProcess child(VEMBRA_CLI_PATH, full, password_ / "password",
                                    dir().path().string(), Env());
        EXPECT_TRUE(child.started());
        std::uniform_int_distribution<long long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(longest).count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random_)));
        child.Signal(signal_number);
        return child.Wait();
    }

    // How long an undisturbed run takes, and half as much again: a run disturbed by the kills
    // before it takes longer, and some kills should come near or after the end.
    Clock::duration Measure(const std::vector<std::string>& args, const std::string& input = "") {
        const auto start = Clock::now();
        const auto result = Run(args, input);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return (Clock::now() - start) * 3 / 2;
    }

    void ExpectInputsIntact() {
        EXPECT_EQ(ReadFile(*this / "in/large.bin"), large_) << "an input changed";
        EXPECT_EQ(ReadFile(*this / "in/pack.txt"), text_) << "an input changed";
    }
    // What a kill may leave in $TMPDIR: private directories of processes that are gone,
    // which the next start removes.
    void ExpectOnlyStaleTemporaries() {
        for (const std::string& name : Listing("tmp")) {
            EXPECT_TRUE(base::IsStaleTemporaryName(name, cli::kPrivateTempDirPrefix)) << name;
        }
        EXPECT_EQ(Run({"--help"}).exit_code, 0);
        EXPECT_EQ(Listing("tmp"), Names{});
    }
    void Clear(const std::string& folder) {
        std::filesystem::remove_all(*this / folder);
        std::filesystem::create_directory(*this / folder);
    }
    // A file under a final name that is not whole.
    void CountTruncated(bool whole) { truncated_ += whole ? 0 : 1; }
    void Summary(const char* mode, int kills, int left) {
        std::printf("[ crash    ] %s: %d kills, %d left an output, %d of them truncated\n", mode,
                    kills, left, truncated_);
    }

    const std::string large_;
    const std::string text_;
    std::mt19937_64 random_;
    testing::TempDir password_;
    int truncated_ = 0;
};

constexpr int kKills = MORVIK_CRASH_KILLS_PER_MODE;

TEST_F(CliCrash, KilledWhileEncrypting) {
    const std::vector<std::string> args = {"encrypt", "--self", "--out-dir", "out", "in/large.bin"};
    const auto longest = Measure(args);
    Clear("out");
    int left_output = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        RunAndSignal(args, longest, SIGKILL);
        ExpectInputsIntact();
        const Names left = Listing("out");
        EXPECT_TRUE(left == Names{} || left == Names{"large.AN"}) << ::testing::PrintToString(left);
        if (left == Names{"large.AN"}) {
            ++left_output;
            const auto restored = RestoreInto("r", "out/large.AN");
            EXPECT_EQ(restored.exit_code, 0) << restored.err;
            CountTruncated(restored.exit_code == 0 && ReadFile(*this / "r/large.bin") == large_);
        }
        ExpectOnlyStaleTemporaries();
        Clear("out");
        Clear("r");
    }
    EXPECT_EQ(truncated_, 0);
    Summary("encrypt", kKills, left_output);
}

TEST_F(CliCrash, KilledWhileRestoring) {
    ASSERT_EQ(Run({"encrypt", "--self", "--out-dir", "out", "in/large.bin"}).exit_code, 0);
    const std::string encrypted = ReadFile(*this / "out/large.AN");
    const std::vector<std::string> args = {"restore", "--out-dir", "r", "out/large.AN"};
    const auto longest = Measure(args, std::string(testing::kOwnerPassword) + "\n");
    Clear("r");
    int left_output = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        RunAndSignal(args, longest, SIGKILL);
        ExpectInputsIntact();
        EXPECT_EQ(ReadFile(*this / "out/large.AN"), encrypted) << "the encrypted file changed";
        const Names left = Listing("r");
        EXPECT_TRUE(left == Names{} || left == Names{"large.bin"})
            << ::testing::PrintToString(left);
        if (left == Names{"large.bin"}) {
            ++left_output;
            CountTruncated(ReadFile(*this / "r/large.bin") == large_);
        }
        ExpectOnlyStaleTemporaries();
        Clear("r");
    }
    EXPECT_EQ(truncated_, 0);
    Summary("restore", kKills, left_output);
}

TEST_F(CliCrash, KilledWhileRestoringWithExtraction) {
    ASSERT_EQ(Run({"encrypt", "--self", "--compress", "--out-dir", "out", "in/pack.txt"}).exit_code,
              0);
    const std::string encrypted = ReadFile(*this / "out/pack.AN");
    ASSERT_EQ(RestoreInto("x", "out/pack.AN").exit_code, 0);
    const std::string archive = ReadFile(*this / "x/pack.LZH");
    Clear("x");
    const std::vector<std::string> args = {"restore", "--extract", "--out-dir", "r", "out/pack.AN"};
    const auto longest = Measure(args, std::string(testing::kOwnerPassword) + "\n");
    Clear("r");
    int left_output = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        RunAndSignal(args, longest, SIGKILL);
        ExpectInputsIntact();
        EXPECT_EQ(ReadFile(*this / "out/pack.AN"), encrypted) << "the encrypted file changed";
        // The restored archive, the extracted member, or both (killed between extraction and
        // the archive's removal): each one whole.
        bool whole = true;
        for (const std::string& name : Listing("r")) {
            if (name == "pack.LZH") {
                whole = whole && ReadFile(*this / "r/pack.LZH") == archive;
            } else if (name == "pack.txt") {
                whole = whole && ReadFile(*this / "r/pack.txt") == text_;
            } else {
                ADD_FAILURE() << "left behind: " << name;
            }
        }
        left_output += Listing("r").empty() ? 0 : 1;
        EXPECT_TRUE(whole);
        CountTruncated(whole);
        ExpectOnlyStaleTemporaries();
        Clear("r");
    }
    EXPECT_EQ(truncated_, 0);
    Summary("restore --extract", kKills, left_output);
}

TEST_F(CliCrash, KilledWhilePacking) {
    const std::vector<std::string> args = {"encrypt",   "--self", "--compress",
                                           "--out-dir", "out",    "in/pack.txt"};
    const auto longest = Measure(args);
    Clear("out");
    int left_output = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        RunAndSignal(args, longest, SIGKILL);
        ExpectInputsIntact();
        const Names left = Listing("out");
        EXPECT_TRUE(left == Names{} || left == Names{"pack.AN"}) << ::testing::PrintToString(left);
        ExpectOnlyStaleTemporaries();
        if (left == Names{"pack.AN"}) {
            ++left_output;
            const auto restored = RestoreInto("r", "out/pack.AN", /*extract=*/true);
            EXPECT_EQ(restored.exit_code, 0) << restored.err;
            CountTruncated(restored.exit_code == 0 && Listing("r") == Names{"pack.txt"} &&
                           ReadFile(*this / "r/pack.txt") == text_);
        }
        Clear("out");
        Clear("r");
    }
    EXPECT_EQ(truncated_, 0);
    Summary("encrypt --compress", kKills, left_output);
}

// SIGINT and SIGTERM stop the command and remove what is unfinished at once, without waiting
// for a later run; the exit status says which signal ended the program. An output finished
// before the command saw the stop stays, whole.
TEST_F(CliCrash, InterruptedOrTerminatedRunsLeaveNothingUnfinished) {
    const std::vector<std::string> args = {"encrypt",   "--self", "--compress",
                                           "--out-dir", "out",    "in/pack.txt"};
    const auto longest = Measure(args);
    Clear("out");
    int stopped = 0;
    for (int round = 0; round < kKills; ++round) {
        for (const int signal_number : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::to_string(round) + ": signal " + std::to_string(signal_number));
            const int status = RunAndSignal(args, longest, signal_number);
            EXPECT_TRUE(status == 0 || status == 128 + signal_number) << status;
            stopped += status == 0 ? 0 : 1;
            ExpectInputsIntact();
            EXPECT_EQ(Listing("tmp"), Names{});
            const Names left = Listing("out");
            EXPECT_TRUE(left == Names{} || left == Names{"pack.AN"})
                << ::testing::PrintToString(left);
            if (left == Names{"pack.AN"}) {
                const auto restored = RestoreInto("r", "out/pack.AN", /*extract=*/true);
                EXPECT_EQ(restored.exit_code, 0) << restored.err;
                EXPECT_EQ(ReadFile(*this / "r/pack.txt"), text_);
            }
            Clear("out");
            Clear("r");
        }
    }
    std::printf("[ crash    ] SIGINT and SIGTERM: %d signals, %d stopped the program\n", 2 * kKills,
                stopped);
    // Runs that all ended on their own would have tested no interruption at all.
    EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace morvik
