#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVIK_TESTS_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define MORVIK_TESTS_UNDER_TSAN 1
#endif

namespace morvik {
namespace {

#ifdef MORVIK_TESTS_UNDER_TSAN
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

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
// private directory a kill leaves in $TMPDIR is recognised and removed by the next run that
// packs.
class CliCrash : public testing::CliFilesTest {
  public:
    // The table of modes reaches these.
    using CliFilesTest::Listing;
    using CliFilesTest::operator/;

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
    // What the programs left in $TMPDIR. ThreadSanitizer's runtime keeps a file of its own
    // there while a process starts ("tsan.rodata.PID"), which a kill at that moment leaves.
    Names TempListing() const {
        Names names = Listing("tmp");
        if (kThreadSanitizer) {
            std::erase_if(names,
                          [](const std::string& name) { return name.starts_with("tsan.rodata."); });
        }
        return names;
    }
    // What a kill may leave in $TMPDIR: private directories of processes that are gone,
    // which the next run that packs removes.
    void ExpectOnlyStaleTemporaries() {
        for (const std::string& name : TempListing()) {
            EXPECT_TRUE(base::IsStaleTemporaryName(name, cli::kPrivateTempDirPrefix)) << name;
        }
        Clear("sweep");
        EXPECT_EQ(
            Run({"encrypt", "--self", "--compress", "--out-dir", "sweep", "in/pack.txt"}).exit_code,
            0);
        EXPECT_EQ(TempListing(), Names{});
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
    std::string archive_;  // what a restore without extraction gives, for modes that pack
    std::mt19937_64 random_;
    testing::TempDir password_;
    int truncated_ = 0;
};

constexpr int kKills = MORVIK_CRASH_KILLS_PER_MODE;

const std::string kPasswordLine = std::string(testing::kOwnerPassword) + "\n";

// One way of disturbing vembra-cli: the run, the signals it gets, and what it may leave.
struct CrashMode {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> signals;
    std::string output_dir;
    // Makes what the run reads besides the inputs; may be empty.
    std::function<void(CliCrash&)> prepare;
    // Whether a file the run left in the output directory is whole; false for any other name.
    std::function<bool(CliCrash&, const std::string& name)> whole;
    friend void PrintTo(const CrashMode& mode, std::ostream* os) { *os << mode.name; }
};

class CliCrashModes : public CliCrash, public ::testing::WithParamInterface<CrashMode> {};

TEST_P(CliCrashModes, LeaveTheInputsAndOnlyWholeOutputs) {
    const CrashMode& mode = GetParam();
    if (mode.prepare) {
        mode.prepare(*this);
    }
    std::map<std::string, std::string> unchanged;
    for (const std::string& name : Listing("out")) {
        unchanged["out/" + name] = ReadFile(*this / ("out/" + name));
    }
    const auto longest = Measure(mode.args, kPasswordLine);
    Clear(mode.output_dir);
    const bool soft = mode.signals != std::vector<int>{SIGKILL};
    int left_output = 0;
    int stopped = 0;
    for (int round = 0; round < kKills; ++round) {
        for (const int signal_number : mode.signals) {
            SCOPED_TRACE(std::to_string(round) + ": signal " + std::to_string(signal_number));
            const int status = RunAndSignal(mode.args, longest, signal_number);
            ExpectInputsIntact();
            for (const auto& [path, content] : unchanged) {
                EXPECT_EQ(ReadFile(*this / path), content) << path << " changed";
            }
            // Looked at before any further run, which would remove stale temporaries.
            if (soft) {
                // SIGINT and SIGTERM remove what is unfinished at once; the exit status says
                // which signal ended the program.
                EXPECT_TRUE(status == 0 || status == 128 + signal_number) << status;
                stopped += status == 0 ? 0 : 1;
                EXPECT_EQ(TempListing(), Names{});
            } else {
                ExpectOnlyStaleTemporaries();
            }
            const Names left = Listing(mode.output_dir);
            left_output += left.empty() ? 0 : 1;
            for (const std::string& name : left) {
                const bool whole = mode.whole(*this, name);
                EXPECT_TRUE(whole) << name;
                CountTruncated(whole);
            }
            Clear(mode.output_dir);
            Clear("r");
        }
    }
    EXPECT_EQ(truncated_, 0);
    Summary(mode.name, kKills * static_cast<int>(mode.signals.size()), left_output);
    if (soft) {
        // Runs that all ended on their own would have tested no interruption at all.
        EXPECT_GT(stopped, 0);
    }
}

const std::vector<std::string> kEncryptLarge = {"encrypt", "--self", "--out-dir", "out",
                                                "in/large.bin"};
const std::vector<std::string> kPackText = {"encrypt",   "--self", "--compress",
                                            "--out-dir", "out",    "in/pack.txt"};

void EncryptLarge(CliCrash& test) {
    ASSERT_EQ(test.Run(kEncryptLarge).exit_code, 0);
}

// A packed and encrypted text, and its archive as a restore without extraction gives it.
void PackText(CliCrash& test) {
    ASSERT_EQ(test.Run(kPackText).exit_code, 0);
    ASSERT_EQ(test.RestoreInto("x", "out/pack.AN").exit_code, 0);
    test.archive_ = ReadFile(test / "x/pack.LZH");
    test.Clear("x");
}

bool RestoresToTheText(CliCrash& test, const std::string& name) {
    const auto restored = test.RestoreInto("r", "out/" + name, /*extract=*/true);
    return name == "pack.AN" && restored.exit_code == 0 && test.Listing("r") == Names{"pack.txt"} &&
           ReadFile(test / "r/pack.txt") == test.text_;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliCrashModes,
    ::testing::Values(
        CrashMode{"KilledWhileEncrypting",
                  kEncryptLarge,
                  {SIGKILL},
                  "out",
                  {},
                  [](CliCrash& test, const std::string& name) {
                      const auto restored = test.RestoreInto("r", "out/" + name);
                      return name == "large.AN" && restored.exit_code == 0 &&
                             ReadFile(test / "r/large.bin") == test.large_;
                  }},
        CrashMode{"KilledWhileRestoring",
                  {"restore", "--out-dir", "r", "out/large.AN"},
                  {SIGKILL},
                  "r",
                  EncryptLarge,
                  [](CliCrash& test, const std::string& name) {
                      return name == "large.bin" && ReadFile(test / "r/large.bin") == test.large_;
                  }},
        // The restored archive, the extracted member, or both (killed between extraction and
        // the archive's removal): each one whole.
        CrashMode{"KilledWhileRestoringWithExtraction",
                  {"restore", "--extract", "--out-dir", "r", "out/pack.AN"},
                  {SIGKILL},
                  "r",
                  PackText,
                  [](CliCrash& test, const std::string& name) {
                      return (name == "pack.LZH" &&
                              ReadFile(test / "r/pack.LZH") == test.archive_) ||
                             (name == "pack.txt" && ReadFile(test / "r/pack.txt") == test.text_);
                  }},
        CrashMode{"KilledWhilePacking", kPackText, {SIGKILL}, "out", {}, RestoresToTheText},
        // An output finished before the command saw the stop stays, whole.
        CrashMode{
            "InterruptedOrTerminated", kPackText, {SIGINT, SIGTERM}, "out", {}, RestoresToTheText}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvik
