#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archiver/lha_archiver.h"
#include "base/temp_owner.h"
#include "cli/cli_fixture.h"
#include "files/file_tests.h"
#include "files/messages.h"
#include "support/fault_injection.h"
#include "support/file_size_limit.h"
#include "support/gone_process.h"

namespace morvik {
namespace {

using testing::Fault;
using testing::RandomBytes;
using testing::ReadFile;
using testing::WriteFile;

// Large enough for several writes of the steps' 1 MiB buffer.
constexpr std::size_t kInputSize = 3 * (1 << 20) + 12345;

// vembra-cli meeting a failing disk: each case makes one system call fail and checks the
// notice, that no input was lost, and that nothing is left behind: no output, no temporary.
class CliFault : public testing::CliFilesTest {
  protected:
    CliFault() : input_(RandomBytes(kInputSize, 11)) {
        std::filesystem::create_directory(*this / "tmp");
        WriteFile(*this / "in/f.bin", input_);
    }

    testing::ProgramResult Run(const std::vector<std::string>& args, const Fault& fault,
                               const std::string& input = "") {
        std::vector<std::string> env = testing::FaultEnvironment(fault, report_ / "report");
        env.push_back("TMPDIR=" + (*this / "tmp"));
        return testing::RunCli(dir(), args, input, dir().path().string(), env);
    }
    testing::ProgramResult RunEncrypt(const Fault& fault, bool compress = false) {
        std::vector<std::string> args = {"encrypt", "--self", "--out-dir", "out", "in/f.bin"};
        if (compress) {
            args.insert(args.begin() + 2, "--compress");
        }
        return Run(args, fault);
    }
    testing::ProgramResult RunRestore(const Fault& fault) {
        return Run({"restore", "--out-dir", "r", "out/f.AN"}, fault,
                   std::string(testing::kOwnerPassword) + "\n");
    }
    void MakeEncrypted() {
        const auto result = Cli({"encrypt", "--self", "--out-dir", "out", "in/f.bin"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        encrypted_ = ReadFile(*this / "out/f.AN");
    }
    int Injected() const { return testing::InjectedFaults(report_ / "report"); }

    // Hidden temporaries anywhere in the test's directory.
    std::vector<std::string> HiddenTemporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir().path())) {
            if (entry.path().filename().string().starts_with(base::kHiddenTempPrefix)) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    void ExpectCleanState() {
        EXPECT_EQ(ReadFile(*this / "in/f.bin"), input_) << "the input changed";
        EXPECT_TRUE(Listing("tmp").empty());
        EXPECT_TRUE(HiddenTemporaries().empty());
    }

    std::string input_;
    std::string encrypted_;
    testing::TempDir report_;
};

struct FaultCase {
    const char* label;
    Fault fault;
    std::string message = {};
};

const std::string kWriteFailed(files::kWriteFailed);

TEST_F(CliFault, AFailingOutputIsReportedAndLeavesNoFileUnderItsName) {
    // The header is written before any data: its failure is a plain file error.
    const std::string header_error = "out/f.AN: " + std::string(std::strerror(EIO));
    const FaultCase cases[] = {
        {"the header's write", {.call = "write", .path = "/out/"}, header_error},
        {"a data write", {.call = "write", .nth = 3, .path = "/out/"}, kWriteFailed},
        {"a full disk",
         {.call = "write", .nth = 2, .all = true, .error = ENOSPC, .path = "/out/"},
         kWriteFailed},
        // Some FUSE file systems answer a write with 0 and no error, forever.
        {"a write that takes nothing",
         {.call = "write", .nth = 3, .all = true, .path = "/out/", .zero = true},
         kWriteFailed},
        {"the tag's pwrite", {.call = "pwrite", .path = "/out/"}, kWriteFailed},
        {"a pwrite that takes nothing",
         {.call = "pwrite", .all = true, .path = "/out/", .zero = true},
         kWriteFailed},
        {"close", {.call = "close", .path = "/out/"}, kWriteFailed},
        {"naming", {.call = "linkat", .path = "f.AN"}, kWriteFailed},
        {"write, no O_TMPFILE",
         {.call = "write", .nth = 2, .path = "/out/", .no_tmpfile = true},
         kWriteFailed},
        {"close, no O_TMPFILE",
         {.call = "close", .path = "/out/", .no_tmpfile = true},
         kWriteFailed},
        {"naming, no O_TMPFILE",
         {.call = "renameat2", .path = "f.AN", .no_tmpfile = true},
         kWriteFailed},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(report_ / "report");
        const auto result = RunEncrypt(c.fault);
        EXPECT_GE(Injected(), 1) << "the fault was never met";
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(Listing("out").empty());
        ExpectCleanState();
    }
}

TEST_F(CliFault, AFullDiskEndsTheEncryptionWithTheNotice) {
    testing::ProgramResult result;
    {
        const testing::FileSizeLimit limit(1 << 20);
        result = RunEncrypt({});
    }
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(kWriteFailed), std::string::npos) << result.err;
    EXPECT_TRUE(Listing("out").empty());
    ExpectCleanState();
}

TEST_F(CliFault, AFailingRestoreLeavesTheEncryptedFileAndNoRestoredFile) {
    MakeEncrypted();
    struct RestoreCase {
        const char* label;
        Fault fault;
        std::string message;
    };
    const std::string read_error = "out/f.AN: " + std::string(std::strerror(EIO));
    const RestoreCase cases[] = {
        {"a data write", {.call = "write", .nth = 2, .path = "/r/"}, kWriteFailed},
        {"close", {.call = "close", .path = "/r/"}, kWriteFailed},
        {"naming", {.call = "linkat", .path = "f.bin"}, kWriteFailed},
        {"naming, no O_TMPFILE",
         {.call = "renameat2", .path = "f.bin", .no_tmpfile = true},
         kWriteFailed},
        {"reading the header", {.call = "read", .path = "/out/f.AN"}, read_error},
        {"reading the data", {.call = "read", .nth = 3, .path = "/out/f.AN"}, read_error},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(report_ / "report");
        const auto result = RunRestore(c.fault);
        EXPECT_GE(Injected(), 1) << "the fault was never met";
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(Listing("r").empty());
        EXPECT_EQ(ReadFile(*this / "out/f.AN"), encrypted_);
        ExpectCleanState();
    }
}

TEST_F(CliFault, AFailingTemporaryArchiveEndsThatFileAndIsRemoved) {
    const std::string reason = std::strerror(EIO);
    const FaultCase cases[] = {
        // A new archive is not flushed (nothing is deleted after it), so there is no fsync.
        {"its write", {.call = "pwrite", .nth = 2, .path = "vembra-cli-"}},
        {"its rename", {.call = "renameat2", .path = "vembra-cli-"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(report_ / "report");
        std::filesystem::remove_all(*this / "out");
        std::filesystem::create_directory(*this / "out");
        const auto result = RunEncrypt(c.fault, /*compress=*/true);
        EXPECT_GE(Injected(), 1) << "the fault was never met";
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        EXPECT_TRUE(Listing("out").empty());
        ExpectCleanState();
    }
}

// The private folder of the archives that were packed to be encrypted cannot be removed at
// the end: that is said, and the exit status says the run did not end cleanly.
TEST_F(CliFault, APrivateFolderThatCannotBeRemovedIsReported) {
    const auto result =
        RunEncrypt({.call = "unlinkat", .all = true, .error = EBUSY, .path = "vembra-cli-"},
                   /*compress=*/true);
    EXPECT_GE(Injected(), 1) << "the fault was never met";
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("vembra-cli-"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::strerror(EBUSY)), std::string::npos) << result.err;
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"f.AN"});
    // The next run that packs removes it, once its process has gone; other runs never look.
    EXPECT_EQ(Run({"--help"}, Fault{}).exit_code, 0);
    EXPECT_EQ(Listing("tmp").size(), 1U);
    std::filesystem::remove(*this / "out/f.AN");
    EXPECT_EQ(RunEncrypt(Fault{}, /*compress=*/true).exit_code, 0);
    EXPECT_TRUE(Listing("tmp").empty());
}

TEST_F(CliFault, AFailingSettingsWriteKeepsTheOldFile) {
    const std::string before = ReadFile(*this / "vembra.ini");
    const FaultCase cases[] = {
        {"its write", {.call = "write", .path = base::kHiddenTempPrefix.data()}},
        {"its fsync", {.call = "fsync", .path = base::kHiddenTempPrefix.data()}},
        {"its rename", {.call = "renameat", .path = "vembra.ini"}},
        {"a full disk",
         {.call = "write", .all = true, .error = ENOSPC, .path = base::kHiddenTempPrefix.data()}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(report_ / "report");
        const auto result = Run({"register", "--force"}, c.fault, "another password\n");
        EXPECT_GE(Injected(), 1) << "the fault was never met";
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find("the settings file cannot be written"), std::string::npos)
            << result.err;
        EXPECT_EQ(ReadFile(*this / "vembra.ini"), before);
        ExpectCleanState();
    }
}

// Where the file system has no unnamed files, hidden temporaries stand in, and the run that
// writes next into their directory removes those whose process is gone.
TEST_F(CliFault, WithoutUnnamedFilesHiddenTemporariesWorkAndStaleOnesAreRemoved) {
    const pid_t gone = testing::GonePid();
    ASSERT_GT(gone, 0);
    const std::string stale =
        std::string(base::kHiddenTempPrefix) + testing::OwnerTagWithPid(gone) + "0123456789ab";
    const std::string alive = base::NewTemporaryName(base::kHiddenTempPrefix);
    WriteFile(*this / ("out/" + stale), "left by a killed run");
    WriteFile(*this / ("out/" + alive), "still being written by this process");

    const Fault no_tmpfile{.no_tmpfile = true};
    const auto encrypted = RunEncrypt(no_tmpfile);
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
    EXPECT_EQ(Listing("out"), (std::vector<std::string>{alive, "f.AN"}));
    std::filesystem::remove(*this / ("out/" + alive));

    const auto restored = RunRestore(no_tmpfile);
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(ReadFile(*this / "r/f.bin"), input_);
    ExpectCleanState();
}

// Where unnamed files exist too, a run that writes into a folder removes what killed runs
// left there, whatever wrote it: encrypting, restoring, extracting.
TEST_F(CliFault, EveryRunThatWritesIntoAFolderRemovesStaleTemporaries) {
    const std::string stale = std::string(base::kHiddenTempPrefix) +
                              testing::OwnerTagWithPid(testing::GonePid()) + "0123456789ab";
    WriteFile(*this / ("out/" + stale), "left by a killed run");
    ASSERT_EQ(RunEncrypt(Fault{}).exit_code, 0);
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"f.AN"});
    WriteFile(*this / ("r/" + stale), "left by a killed run");
    ASSERT_EQ(RunRestore(Fault{}).exit_code, 0);
    EXPECT_EQ(Listing("r"), std::vector<std::string>{"f.bin"});
    ExpectCleanState();
}

// Where the file system has no RENAME_NOREPLACE (network file systems answer EINVAL) and no
// unnamed files, names are still given without replacing anything: a new archive's, and those
// of the members extracted from it.
TEST_F(CliFault, WithoutRenameNoReplaceNewArchivesAndExtractedFilesStillGetTheirNames) {
    const Fault no_noreplace{.call = "renameat2", .all = true, .error = EINVAL, .no_tmpfile = true};
    const auto encrypted = RunEncrypt(no_noreplace, /*compress=*/true);
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
    const auto restored = Run({"restore", "--extract", "--out-dir", "r", "out/f.AN"}, no_noreplace,
                              std::string(testing::kOwnerPassword) + "\n");
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_GE(Injected(), 2) << "the fallback was never needed";
    EXPECT_EQ(Listing("r"), std::vector<std::string>{"f.bin"});
    EXPECT_EQ(ReadFile(*this / "r/f.bin"), input_);
    ExpectCleanState();
}

// Extracted members are named, but their folder cannot be flushed: the names may not survive
// a crash, so the archive they came from stays and the failure is reported.
TEST_F(CliFault, AFolderThatCannotBeFlushedAfterExtractionKeepsTheArchive) {
    ASSERT_EQ(RunEncrypt(Fault{}, /*compress=*/true).exit_code, 0);
    const auto restored = Run({"restore", "--extract", "--out-dir", "r", "out/f.AN"},
                              {.call = "fsync", .all = true, .path = "/r"},
                              std::string(testing::kOwnerPassword) + "\n");
    EXPECT_GE(Injected(), 1) << "the fault was never met";
    EXPECT_EQ(restored.exit_code, 1);
    EXPECT_NE(restored.err.find("cannot flush the folder"), std::string::npos) << restored.err;
    EXPECT_TRUE(files::IsLhaArchive(*this / "r/f.LZH"));
}

// A restored a.LZH that holds a member a.LZH: the member can only take the archive's place.
// Whatever fails while it does, or wherever the run is killed, the name holds the archive or
// the member, never neither; a later run in the folder removes what the kill left.
TEST_F(CliFault, AMemberNamedLikeItsArchiveNeverLeavesNeither) {
    const std::string member = "the member, which is no archive";
    std::filesystem::create_directory(*this / "pack");
    WriteFile(*this / "pack/a.LZH", member);
    ASSERT_TRUE(archiver::AddFile(*this / "in/a.LZH", *this / "pack/a.LZH").ok());
    const std::string archive = ReadFile(*this / "in/a.LZH");
    ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "out", "in/a.LZH"}).exit_code, 0);

    struct NamingCase {
        const char* label;
        Fault fault;
        bool met;  // whether the fault lies on the path the extraction takes
    };
    const NamingCase cases[] = {
        // The restore itself names r/a.LZH by the first link; a second one would be the
        // member's, after the archive had gone.
        {"a second link to a.LZH",
         {.call = "linkat", .nth = 2, .error = ENOSPC, .path = "a.LZH"},
         false},
        {"the member's link beside the archive",
         {.call = "linkat", .error = ENOSPC, .path = base::kHiddenTempPrefix.data()},
         true},
        {"the rename over the archive", {.call = "renameat", .path = "a.LZH"}, true},
        {"without O_TMPFILE, the rename over the archive",
         {.call = "renameat", .path = "a.LZH", .no_tmpfile = true},
         true},
    };
    for (const bool kill : {false, true}) {
        for (const NamingCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (kill ? ", killed there" : ", failing"));
            std::filesystem::remove(report_ / "report");
            std::filesystem::remove_all(*this / "r");
            std::filesystem::create_directory(*this / "r");
            Fault fault = c.fault;
            fault.kill = kill;
            const auto result = Run({"restore", "--extract", "--out-dir", "r", "out/a.AN"}, fault,
                                    std::string(testing::kOwnerPassword) + "\n");
            if (c.met) {
                EXPECT_GE(Injected(), 1) << "the fault was never met";
                EXPECT_EQ(result.exit_code, kill ? 128 + SIGKILL : 1) << result.err;
            }
            ASSERT_TRUE(Exists("r/a.LZH")) << "neither the archive nor the member is left";
            const std::string left = ReadFile(*this / "r/a.LZH");
            EXPECT_TRUE(left == archive || left == member);
            if (Injected() == 0) {
                EXPECT_EQ(left, member) << result.err;
            }
            // The next run that writes into the folder removes a temporary the kill left.
            ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "r", "in/f.bin"}).exit_code, 0);
            EXPECT_EQ(ReadFile(*this / "r/a.LZH"), left);
            ExpectCleanState();
        }
    }
}

}  // namespace
}  // namespace morvik
