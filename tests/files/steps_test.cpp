#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/file_error.h"
#include "files/integrity_tag.h"
#include "files/messages.h"
#include "files/restore_step.h"
#include "files/stop_token.h"
#include "keys/key_code.h"
#include "support/file_size_limit.h"
#include "support/open_files.h"
#include "support/random_bytes.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::FileSizeLimit;
using morvik::testing::RandomBytes;
using morvik::testing::ReadFile;
using morvik::testing::ScriptedUi;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

EncryptionStepResult Encrypt(ScriptedUi& ui, const std::string& item, const std::string& output,
                             const std::string& code, const std::string& stored,
                             std::size_t buffer = kDefaultStreamBuffer) {
    return RunEncryptionStep({item, output, code, stored, "status"}, ui, buffer);
}

RestoreStepResult Restore(ScriptedUi& ui, const std::string& item, const std::string& directory,
                          const std::string& code, std::size_t buffer = kDefaultStreamBuffer) {
    return RunRestoreStep({item, directory, "/nonexistent-current", code, "status"}, ui, buffer);
}

// Codes of length 1, 2, 5 and 30; b0 is the first block's length.
const std::vector<std::string> kCodes = {"!", "~Q", *keys::DeriveKeyCode("abcde"),
                                         "ABCDEFGHJKLMNPQRSTUVWXYZabcdef"};

std::size_t FirstBlock(const std::string& code) {
    return code.size() == 1 ? static_cast<std::size_t>(code[0])
                            : static_cast<std::size_t>(code[0] + code[1]);
}

TEST(Steps, RoundTripOverAGridOfLengthsCodesAndBufferSizes) {
    TempDir dir;
    for (const std::string& code : kCodes) {
        const std::size_t b0 = FirstBlock(code);
        std::size_t period = 0;
        for (std::size_t i = 0; i < code.size(); ++i) {
            period += static_cast<std::size_t>(code[i] + (i + 1 < code.size() ? code[i + 1] : 0));
        }
        for (const std::size_t length : {std::size_t{0}, std::size_t{1}, b0 - 1, b0, b0 + 1,
                                         3 * period - 1, 3 * period, 3 * period + 7}) {
            for (const std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{253},
                                             std::size_t{4096}, kDefaultStreamBuffer}) {
                SCOPED_TRACE("code " + code + " length " + std::to_string(length) + " buffer " +
                             std::to_string(buffer));
                const std::string plain = RandomBytes(length, static_cast<unsigned>(length));
                WriteFile(dir / "plain.bin", plain);
                ScriptedUi ui;
                const auto encrypted =
                    Encrypt(ui, dir / "plain.bin", dir / "out.AN", code, "plain.bin", buffer);
                ASSERT_EQ(encrypted.outcome, StepOutcome::kDone);
                EXPECT_EQ(ReadFile(dir / "out.AN").size(), kHeaderSize + length);

                std::filesystem::create_directory(dir.path() / "r");
                const auto restored = Restore(ui, dir / "out.AN", dir / "r", code, buffer);
                ASSERT_EQ(restored.outcome, StepOutcome::kDone);
                EXPECT_EQ(restored.output_path, dir / "r/plain.bin");
                ASSERT_EQ(ReadFile(dir / "r/plain.bin"), plain);
                std::filesystem::remove_all(dir.path() / "r");
                std::filesystem::remove(dir.path() / "out.AN");
            }
        }
    }
}

// Each step's progress ends at all of its work, so that the status bar shows 100 %.
TEST(Steps, MultiMegabyteFilesRoundTrip) {
    TempDir dir;
    const std::string plain = RandomBytes(3 * 1024 * 1024 + 11, 7);
    WriteFile(dir / "big", plain);
    const std::pair<std::uint64_t, std::uint64_t> all{plain.size(), plain.size()};
    for (const std::size_t buffer : {std::size_t{65536}, kDefaultStreamBuffer}) {
        ScriptedUi ui;
        ASSERT_EQ(Encrypt(ui, dir / "big", dir / "big.AN", kCodes[2], "big", buffer).outcome,
                  StepOutcome::kDone);
        EXPECT_EQ(ui.last_progress, all);
        ui.last_progress = {};
        std::filesystem::create_directory(dir.path() / "r");
        ASSERT_EQ(Restore(ui, dir / "big.AN", dir / "r", kCodes[2], buffer).outcome,
                  StepOutcome::kDone);
        EXPECT_EQ(ui.last_progress, all);
        EXPECT_EQ(ReadFile(dir / "r/big"), plain);
        std::filesystem::remove_all(dir.path() / "r");
        std::filesystem::remove(dir.path() / "big.AN");
    }
}

TEST(Steps, BlocksFollowTheScheduleOfTheCode) {
    // Code "AB": blocks of 131 and 66 bytes. Encrypting 200 bytes gives blocks of 131, 66 and
    // a last one of 3 bytes, each reversed and keyed on its own.
    TempDir dir;
    std::string plain(200, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<char>(i);
    }
    WriteFile(dir / "p", plain);
    ScriptedUi ui;
    ASSERT_EQ(Encrypt(ui, dir / "p", dir / "p.AN", "AB", "p").outcome, StepOutcome::kDone);
    const std::string data = ReadFile(dir / "p.AN").substr(kHeaderSize);
    ASSERT_EQ(data.size(), 200u);
    EXPECT_EQ(static_cast<std::uint8_t>(data[0]), (130 + 'A') % 256);    // byte 130 comes first
    EXPECT_EQ(static_cast<std::uint8_t>(data[2]), 128);                  // the NUL's turn
    EXPECT_EQ(static_cast<std::uint8_t>(data[131]), (196 + 'A') % 256);  // second block
    EXPECT_EQ(static_cast<std::uint8_t>(data[197]), (199 + 'A') % 256);  // the last block
}

TEST(EncryptionStep, ShowsTheStatusAndNothingElseOnSuccess) {
    TempDir dir;
    WriteFile(dir / "p", "x");
    ScriptedUi ui;
    const auto result =
        RunEncryptionStep({dir / "p", dir / "p.AN", "Key", "p", "p を処理中..."}, ui);
    EXPECT_EQ(result.outcome, StepOutcome::kDone);
    EXPECT_EQ(ui.Shown(), (std::vector<std::string>{"status: p を処理中..."}));
}

TEST(EncryptionStep, TakesAnotherNameWhenTheOutputExists) {
    TempDir dir;
    WriteFile(dir / "p", "data");
    WriteFile(dir / "p.AN", "already here");
    ScriptedUi ui;
    const auto result = Encrypt(ui, dir / "p", dir / "p.AN", "Key", "p");
    EXPECT_EQ(result.output_path, dir / "ANGOFILE.1");
    EXPECT_EQ(ReadFile(dir / "p.AN"), "already here");
    EXPECT_EQ(ReadFile(dir / "ANGOFILE.1").size(), kHeaderSize + 4);
}

// Runs an action at the first progress report, while the output is being written.
class MidwayUi : public ScriptedUi {
  public:
    explicit MidwayUi(std::function<void()> action) : action_(std::move(action)) {}
    void ShowProgress(std::uint64_t done, std::uint64_t total) override {
        ScriptedUi::ShowProgress(done, total);
        if (action_) {
            std::exchange(action_, nullptr)();
        }
    }

  private:
    std::function<void()> action_;
};

// Large enough for a progress report before the end.
constexpr std::size_t kPastFirstReport = (16 << 20) + 4096;

TEST(EncryptionStep, TheOutputHasNoNameUntilItIsCompleteAndThenTakesAFreeOne) {
    TempDir dir;
    const std::string content = RandomBytes(kPastFirstReport, 7);
    WriteFile(dir / "p", content);
    bool seen_without_name = false;
    MidwayUi ui([&] {
        seen_without_name = !std::filesystem::exists(dir / "p.AN");
        WriteFile(dir / "p.AN", "appeared meanwhile");
    });
    const auto result = Encrypt(ui, dir / "p", dir / "p.AN", "Key", "p");
    EXPECT_TRUE(seen_without_name);
    EXPECT_EQ(result.outcome, StepOutcome::kDone);
    EXPECT_EQ(result.output_path, dir / "ANGOFILE.1");
    EXPECT_EQ(ReadFile(dir / "p.AN"), "appeared meanwhile");
    EXPECT_EQ(ReadFile(dir / "ANGOFILE.1").size(), kHeaderSize + content.size());
    EXPECT_EQ(ui.Shown().back(), "notice: \"" + (dir / "p.AN") +
                                     "\"は既に存在します。\n暗号化ファイルはファイル名\"" +
                                     (dir / "ANGOFILE.1") + "\"で\n作成されます。");
    ScriptedUi restoring;
    std::filesystem::create_directory(dir.path() / "r");
    ASSERT_EQ(Restore(restoring, dir / "ANGOFILE.1", dir / "r", "Key").outcome, StepOutcome::kDone);
    EXPECT_EQ(ReadFile(dir / "r/p"), content);
}

// Stopped part-way, the output holds a header whose tag says it is incomplete: should the file
// be seen before it is complete, it is recognised as cut off.
TEST(EncryptionStep, AStreamStoppedPartWayHasItsTagMarkedIncomplete) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    WriteFile(dir / "p", std::string(kPastFirstReport, 'p'));
    std::vector<std::string> seen;
    MidwayUi ui([&] {
        seen = morvik::testing::OpenFilesIn(dir / "out");
        throw Stopped();
    });
    EXPECT_THROW(Encrypt(ui, dir / "p", dir / "out/p.AN", "Key", "p"), Stopped);
    EXPECT_LT(ui.last_progress.first, ui.last_progress.second);

    ASSERT_EQ(seen.size(), 1u);
    ASSERT_GE(seen[0].size(), kHeaderSize);
    EXPECT_LT(seen[0].size(), kHeaderSize + kPastFirstReport);
    Header header{};
    std::copy_n(seen[0].begin(), kHeaderSize, header.begin());
    ASSERT_TRUE(HeaderMatchesCode(header, kHeaderSize, "Key"));
    EXPECT_EQ(ReadTag(header, "Key").state, TagState::kIncomplete);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

TEST(RestoreStep, AFileThatAppearsWhileRestoringIsKeptAndTheRestoreRefused) {
    TempDir dir;
    WriteFile(dir / "p", RandomBytes(kPastFirstReport, 8));
    ScriptedUi encrypting;
    ASSERT_EQ(Encrypt(encrypting, dir / "p", dir / "p.AN", "Key", "p").outcome, StepOutcome::kDone);
    std::filesystem::create_directory(dir.path() / "r");
    MidwayUi ui([&] { WriteFile(dir / "r/p", "appeared meanwhile"); });
    const auto result = Restore(ui, dir / "p.AN", dir / "r", "Key");
    EXPECT_EQ(result.outcome, StepOutcome::kRefused);
    EXPECT_EQ(ReadFile(dir / "r/p"), "appeared meanwhile");
    EXPECT_EQ(ui.Shown().back(), "notice: 復元するファイルと同名のファイルが存在します。\n\"" +
                                     (dir / "r/p") + "\"の復元はキャンセルされます。");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "r"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(EncryptionStep, RefusesUnusableCodesAndUnstorableNamesBeforeCreatingAnything) {
    TempDir dir;
    WriteFile(dir / "p", "data");
    for (const auto& [code, name] :
         std::vector<std::pair<std::string, std::string>>{{"", "p"},
                                                          {"ab\x01", "p"},
                                                          {"\xE3\x81\x82", "p"},
                                                          {"A", "\xBF"},
                                                          {"ABCD", std::string(239, 'n')}}) {
        ScriptedUi ui;
        const auto result = Encrypt(ui, dir / "p", dir / "p.AN", code, name);
        EXPECT_EQ(result.outcome, StepOutcome::kRefused);
        ASSERT_EQ(ui.events.size(), 1u);
        EXPECT_TRUE(ui.events[0].starts_with("notice: ")) << ui.events[0];
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.AN"));
    }
}

TEST(EncryptionStep, AnUnreadableItemIsAFileErrorAndLeavesNoOutput) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "d");
    ScriptedUi ui;
    EXPECT_THROW(Encrypt(ui, dir / "missing", dir / "o.AN", "Key", "x"), FileError);
    EXPECT_THROW(Encrypt(ui, dir / "d", dir / "o.AN", "Key", "d"), FileError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.AN"));
}

TEST(Steps, AFailedWriteRemovesThePartialOutputAndAsksToQuit) {
    TempDir dir;
    const std::string plain = RandomBytes(200000, 3);
    WriteFile(dir / "p", plain);
    ScriptedUi ui;
    ASSERT_EQ(Encrypt(ui, dir / "p", dir / "ok.AN", "Key", "p").outcome, StepOutcome::kDone);

    ScriptedUi failing;
    {
        const FileSizeLimit limit(100000);
        const auto result = Encrypt(failing, dir / "p", dir / "p.AN", "Key", "p", 4096);
        EXPECT_EQ(result.outcome, StepOutcome::kWriteFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.AN"));
    EXPECT_TRUE(failing.quit_requested);
    EXPECT_EQ(failing.Shown(),
              (std::vector<std::string>{
                  "status: status", "notice: ファイル書き込み中にエラーが発生しました。", "quit"}));

    ScriptedUi restoring;
    std::filesystem::create_directory(dir.path() / "r");
    {
        const FileSizeLimit limit(100000);
        EXPECT_EQ(Restore(restoring, dir / "ok.AN", dir / "r", "Key", 4096).outcome,
                  StepOutcome::kWriteFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "r/p"));
    EXPECT_TRUE(restoring.quit_requested);
}

TEST(RestoreStep, RefusesAFileMadeForAnotherCodeOrNoEncryptedFileAtAll) {
    TempDir dir;
    WriteFile(dir / "p", "secret");
    ScriptedUi ui;
    Encrypt(ui, dir / "p", dir / "p.AN", "OwnerCode", "p");
    WriteFile(dir / "short.AN", ReadFile(dir / "p.AN").substr(0, 255));
    WriteFile(dir / "text.AN", std::string(300, 'x'));
    for (const char* item : {"p.AN", "short.AN", "text.AN"}) {
        ScriptedUi restoring;
        const auto result = Restore(restoring, dir / item, dir.path().string(), "OtherCode");
        EXPECT_EQ(result.outcome, StepOutcome::kRefused);
        EXPECT_EQ(
            restoring.Shown(),
            (std::vector<std::string>{"status: status",
                                      "notice: 指定されたパスワードで復元することができません。"}));
    }
    EXPECT_EQ(ReadFile(dir / "p"), "secret");
}

TEST(RestoreStep, NeverOverwritesAnExistingFile) {
    TempDir dir;
    WriteFile(dir / "p", "new");
    ScriptedUi ui;
    Encrypt(ui, dir / "p", dir / "p.AN", "Code", "p");
    WriteFile(dir / "p", "old");
    ScriptedUi restoring;
    const auto result = Restore(restoring, dir / "p.AN", dir.path().string(), "Code");
    EXPECT_EQ(result.outcome, StepOutcome::kRefused);
    EXPECT_EQ(ReadFile(dir / "p"), "old");
    EXPECT_EQ(restoring.Shown().back(),
              "notice: 復元するファイルと同名のファイルが存在します。\n\"" + (dir / "p") +
                  "\"の復元はキャンセルされます。");
}

struct StoredNameCase {
    const char* name;
    std::string stored;
    std::string restored_as;  // empty: refused
};

class RestoreStoredNames : public ::testing::TestWithParam<StoredNameCase> {};

TEST_P(RestoreStoredNames, UseOnlyABareNameInsideTheDirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    const Header header = BuildHeader("Code", GetParam().stored);
    WriteFile(dir / "f.AN", std::string(header.begin(), header.end()) + "xyz");
    ScriptedUi ui;
    const auto result = Restore(ui, dir / "f.AN", dir / "out", "Code");
    if (GetParam().restored_as.empty()) {
        EXPECT_EQ(result.outcome, StepOutcome::kRefused);
        // Not the same-name notice: nothing of that name is there; the name itself is unusable.
        EXPECT_EQ(ui.Shown().back(),
                  "notice: " + FormatMessage(kStoredNameUnusable, {dir / "f.AN"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
    } else {
        EXPECT_EQ(result.outcome, StepOutcome::kDone);
        EXPECT_EQ(result.output_file, dir / ("out/" + GetParam().restored_as));
        EXPECT_EQ(ReadFile(result.output_file).size(), 3u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RestoreStoredNames,
    ::testing::Values(StoredNameCase{"Plain", "FOO.TXT", "FOO.TXT"},
                      StoredNameCase{"ParentPath", "../../evil", "evil"},
                      StoredNameCase{"Absolute", "/etc/passwd", "passwd"},
                      StoredNameCase{"Backslash", "C:\\DIR\\FILE.TXT", "FILE.TXT"},
                      StoredNameCase{"DriveColon", "A:NAME", "NAME"},
                      StoredNameCase{"Empty", "", ""}, StoredNameCase{"Dot", ".", ""},
                      StoredNameCase{"DotDot", "..", ""}, StoredNameCase{"TrailingSlash", "x/", ""},
                      StoredNameCase{"DotDotAfterSlash", "a/..", ""},
                      StoredNameCase{"ZeroByteInside", std::string("a.txt\0junk!", 11), ""},
                      StoredNameCase{"BackslashAtTheEnd", "DIR\\", ""},
                      StoredNameCase{"KeptForTemporaries", ".morvik-host-1-0123456789ab", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RestoreStep, WithoutADirectoryTheBareNameGoesIntoTheCurrentDirectory) {
    TempDir dir;
    WriteFile(dir / "p", "data");
    ScriptedUi ui;
    Encrypt(ui, dir / "p", dir / "p.AN", "Code", "name.txt");
    std::filesystem::create_directory(dir.path() / "cwd");
    const auto result = RunRestoreStep({dir / "p.AN", "", dir / "cwd", "Code", "status"}, ui);
    EXPECT_EQ(result.outcome, StepOutcome::kDone);
    EXPECT_EQ(result.output_path, "name.txt");
    EXPECT_EQ(ReadFile(dir / "cwd/name.txt"), "data");
}

}  // namespace
}  // namespace morvik::files
