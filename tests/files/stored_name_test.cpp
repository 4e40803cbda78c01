// Stored names in both encodings: peers on Windows store CP932, earlier
// versions of this program stored UTF-8. Every CP932 name here is written out as bytes.

#include "files/stored_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/restore_step.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::ScriptedUi;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

// CP932 bytes of the names the tests use.
const std::string kYoteihyoCp932 = "\x97\x5C\x92\xE8\x95\x5C.xls";  // 予定表.xls
const std::string kSoftIchiranCp932 =
    "\x83\x5C\x83\x74\x83\x67\x88\xEA\x97\x97.txt";                  // ソフト一覧.txt
const std::string kShashinCp932 = "\x8E\xCA\x90\x5E.jpg";            // 写真.jpg
const std::string kHokokushoCp932 = "\x95\xF1\x8D\x90\x8F\x91.txt";  // 報告書.txt
const std::string kGijirokuCp932 = "\x8B\x63\x8E\x96\x98\x5E.pdf";   // 議事録.pdf
const std::string kAnketoCp932 = "\xB1\xDD\xB9\xB0\xC4.xls";  // ｱﾝｹｰﾄ.xls (half-width)
const std::string kTakahashiCp932 = "\xFB\xFC\x8B\xB4.doc";   // 髙橋.doc (IBM extension)
const std::string kTildeMemoCp932 = "\x81\x60\x83\x81\x83\x82.txt";  // ～メモ.txt

std::string Repeat(std::string_view text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

std::string HeaderBytes(const Header& header) {
    return {header.begin(), header.end()};
}

Header ReadHeader(const std::string& path) {
    const std::string bytes = ReadFile(path);
    Header header{};
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize),
              header.begin());
    return header;
}

RestoreStepResult Restore(ScriptedUi& ui, const std::string& item, const std::string& directory,
                          const std::string& code) {
    return RunRestoreStep({item, directory, "/nonexistent-current", code, "status"}, ui);
}

EncryptionStepResult Encrypt(ScriptedUi& ui, const std::string& item, const std::string& output,
                             const std::string& code, const std::string& name) {
    return RunEncryptionStep({item, output, code, name, "status"}, ui);
}

struct RestoreCase {
    const char* label;
    std::string stored;    // the bytes in the header
    std::string restored;  // the name of the file restored
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.label;
}

class RestoreNameEncodings : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreNameEncodings, GiveTheUtf8NameOfWhatWasStored) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    WriteFile(dir / "f.AN", HeaderBytes(BuildHeader("Code", GetParam().stored)) + "data");
    ScriptedUi ui;
    const auto result = Restore(ui, dir / "f.AN", dir / "out", "Code");
    ASSERT_EQ(result.outcome, StepOutcome::kDone);
    EXPECT_EQ(result.output_file, dir / ("out/" + GetParam().restored));
    EXPECT_EQ(ReadFile(dir / ("out/" + GetParam().restored)).size(), 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "out"), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RestoreNameEncodings,
    ::testing::Values(
        // A 0x5C trail byte is part of its character, not a backslash.
        RestoreCase{"Cp932Yoteihyo", kYoteihyoCp932, "予定表.xls"},
        RestoreCase{"Cp932SoftIchiran", kSoftIchiranCp932, "ソフト一覧.txt"},
        RestoreCase{"Cp932Shashin", kShashinCp932, "写真.jpg"},
        RestoreCase{"Cp932Hokokusho", kHokokushoCp932, "報告書.txt"},
        RestoreCase{"Cp932Gijiroku", kGijirokuCp932, "議事録.pdf"},
        RestoreCase{"Cp932HalfWidthKana", kAnketoCp932, "ｱﾝｹｰﾄ.xls"},
        RestoreCase{"Cp932IbmExtension", kTakahashiCp932, "髙橋.doc"},
        // A path from Windows: only the name after the last real backslash.
        RestoreCase{"Cp932Path", "C:\\DATA\\" + kYoteihyoCp932, "予定表.xls"},
        // What this program wrote before restores exactly as before.
        RestoreCase{"Utf8", "予定表.xls", "予定表.xls"},
        RestoreCase{"Utf8Kana", "ソフト一覧.txt", "ソフト一覧.txt"},
        RestoreCase{"Ascii", "FOO.TXT", "FOO.TXT"},
        // ｱ takes three bytes in UTF-8: 83 of them and ".txt" make a name of 253 bytes, 100 a
        // name longer than a file name can be, which restores under its bytes.
        RestoreCase{"Cp932LongestInUtf8", std::string(83, '\xB1') + ".txt",
                    Repeat("ｱ", 83) + ".txt"},
        RestoreCase{"Cp932TooLongInUtf8", std::string(100, '\xB1') + ".txt",
                    std::string(100, '\xB1') + ".txt"},
        // Neither UTF-8 nor CP932: the bytes as they are.
        RestoreCase{"NeitherEncoding", "\xFF\xFE.bin", "\xFF\xFE.bin"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(RestoreNameEncodings, TheSameNameNoticeShowsTheUtf8Name) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    WriteFile(dir / "out/予定表.xls", "mine");
    WriteFile(dir / "f.AN", HeaderBytes(BuildHeader("Code", kYoteihyoCp932)) + "data");
    ScriptedUi ui;
    const auto result = Restore(ui, dir / "f.AN", dir / "out", "Code");
    EXPECT_EQ(result.outcome, StepOutcome::kRefused);
    EXPECT_EQ(result.output_path, dir / "out/予定表.xls");
    EXPECT_EQ(ui.Shown().back(), "notice: 復元するファイルと同名のファイルが存在します。\n\"" +
                                     (dir / "out/予定表.xls") + "\"の復元はキャンセルされます。");
    EXPECT_EQ(ReadFile(dir / "out/予定表.xls"), "mine");
}

TEST(RestoreNameEncodings, ANameThatStaysBytesIsShownEscaped) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    const std::string name = "\x1B]0;x\x07\xFF.txt";
    WriteFile(dir / ("out/" + name), "mine");
    WriteFile(dir / "f.AN", HeaderBytes(BuildHeader("Code", name)) + "data");
    ScriptedUi ui;
    Restore(ui, dir / "f.AN", dir / "out", "Code");
    EXPECT_EQ(ui.Shown().back(), "notice: 復元するファイルと同名のファイルが存在します。\n\"" +
                                     (dir / "out/") + "\\x1B]0;x\\x07\\xFF.txt" +
                                     "\"の復元はキャンセルされます。");
}

struct EncryptCase {
    const char* label;
    std::string name;    // as the file system holds it
    std::string stored;  // the bytes the header carries
};

void PrintTo(const EncryptCase& c, std::ostream* os) {
    *os << c.label;
}

class EncryptNameEncodings : public ::testing::TestWithParam<EncryptCase> {};

TEST_P(EncryptNameEncodings, StoreCp932WhereExactAndUtf8ElseAndRestoreTheName) {
    const std::string code = "abcde";
    const EncryptCase& c = GetParam();
    // The code carries both forms: this is the choice, not the fallback.
    ASSERT_EQ(CheckStoredName(code, c.name), StoredNameProblem::kNone);
    ASSERT_EQ(CheckStoredName(code, c.stored), StoredNameProblem::kNone);
    TempDir dir;
    WriteFile(dir / "plain", "data");
    ScriptedUi ui;
    ASSERT_EQ(Encrypt(ui, dir / "plain", dir / "f.AN", code, c.name).outcome, StepOutcome::kDone);
    EXPECT_EQ(ReadStoredName(ReadHeader(dir / "f.AN"), code), c.stored);
    EXPECT_EQ(StoredNameBytes(code, c.name), c.stored);

    std::filesystem::create_directory(dir.path() / "out");
    const auto restored = Restore(ui, dir / "f.AN", dir / "out", code);
    ASSERT_EQ(restored.outcome, StepOutcome::kDone);
    EXPECT_EQ(restored.output_file, dir / ("out/" + c.name));
    EXPECT_EQ(ReadFile(dir / ("out/" + c.name)), "data");
}

INSTANTIATE_TEST_SUITE_P(
    Names, EncryptNameEncodings,
    ::testing::Values(
        EncryptCase{"Hokokusho", "報告書.txt", kHokokushoCp932},
        EncryptCase{"Shashin", "写真.jpg", kShashinCp932},
        EncryptCase{"Gijiroku", "議事録.pdf", kGijirokuCp932},
        EncryptCase{"HalfWidthKana", "ｱﾝｹｰﾄ.xls", kAnketoCp932},
        EncryptCase{"IbmExtension", "髙橋.doc", kTakahashiCp932},
        EncryptCase{"FullwidthTilde", "～メモ.txt", kTildeMemoCp932},
        EncryptCase{"Ascii", "report.txt", "report.txt"},
        // A 0x5C byte would be cut at by the bare-name rule of peers on Windows.
        EncryptCase{"TrailByte5CYoteihyo", "予定表.xls", "予定表.xls"},
        EncryptCase{"TrailByte5CSoftIchiran", "ソフト一覧.txt", "ソフト一覧.txt"},
        // WAVE DASH and MINUS SIGN come back as FULLWIDTH TILDE and FULLWIDTH HYPHEN-MINUS.
        EncryptCase{"WaveDash", "〜メモ.txt", "〜メモ.txt"},
        EncryptCase{"MinusSign", "−5度.txt", "−5度.txt"},
        // The CP932 bytes of ﾃｽ.txt are valid UTF-8 ("ý.txt"), which a reader takes first.
        EncryptCase{"Cp932ReadsAsUtf8", "ﾃｽ.txt", "ﾃｽ.txt"},
        // Not in CP932 at all.
        EncryptCase{"Hangul", "한글.txt", "한글.txt"},
        // Not UTF-8: the file system's bytes as they are.
        EncryptCase{"NotUtf8", "\xE9t\xE9.txt", "\xE9t\xE9.txt"}),
    [](const auto& test) { return std::string(test.param.label); });

struct FallbackCase {
    const char* label;
    std::string name;
    std::string code;
    std::string cp932;                  // the name's CP932 bytes, exact or not
    bool cp932_carried;                 // whether the code can carry them
    bool utf8_carried;                  // whether the code can carry the UTF-8 bytes
    std::optional<std::string> stored;  // nullopt: refused
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredNameFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(StoredNameFallback, TriesTheOtherFormBeforeRefusing) {
    const FallbackCase& c = GetParam();
    ASSERT_EQ(CheckStoredName(c.code, c.cp932) == StoredNameProblem::kNone, c.cp932_carried);
    ASSERT_EQ(CheckStoredName(c.code, c.name) == StoredNameProblem::kNone, c.utf8_carried);
    TempDir dir;
    WriteFile(dir / "plain", "data");
    ScriptedUi ui;
    const auto result = Encrypt(ui, dir / "plain", dir / "f.AN", c.code, c.name);
    if (!c.stored) {
        EXPECT_EQ(result.outcome, StepOutcome::kRefused);
        EXPECT_EQ(ui.Shown(),
                  (std::vector<std::string>{"notice: \"" + c.name +
                                            "\"は、名前が長すぎるか使えない文字を含むため、"
                                            "暗号化ファイルに格納できません。\n"
                                            "暗号化はキャンセルされました。"}));
        EXPECT_FALSE(std::filesystem::exists(dir / "f.AN"));
        return;
    }
    ASSERT_EQ(result.outcome, StepOutcome::kDone);
    EXPECT_EQ(ReadStoredName(ReadHeader(dir / "f.AN"), c.code), *c.stored);
    std::filesystem::create_directory(dir.path() / "out");
    ASSERT_EQ(Restore(ui, dir / "f.AN", dir / "out", c.code).outcome, StepOutcome::kDone);
    EXPECT_EQ(ReadFile(dir / ("out/" + c.name)), "data");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StoredNameFallback,
    ::testing::Values(
        FallbackCase{"Cp932RefusedUtf8Carried", "報告書.txt", "AAp", kHokokushoCp932, false, true,
                     "報告書.txt"},
        FallbackCase{"Utf8RefusedCp932Chosen", "報告書.txt", "AAO", kHokokushoCp932, true, false,
                     kHokokushoCp932},
        // Refusing would lose more than the 0x5C byte costs: the name restores exactly here.
        FallbackCase{"Utf8RefusedCp932With5C", "予定表.xls", "AAx", kYoteihyoCp932, true, false,
                     kYoteihyoCp932},
        FallbackCase{"Cp932With5CRefusedUtf8Carried", "予定表.xls", "AiA", kYoteihyoCp932, false,
                     true, "予定表.xls"},
        FallbackCase{"BothRefused", "報告書.txt", "Aep", kHokokushoCp932, false, false,
                     std::nullopt},
        // A form that reads back as another name (～ for 〜) never goes in.
        FallbackCase{"Utf8RefusedCp932Inexact", "〜メモ.txt", "AAd", kTildeMemoCp932, true, false,
                     std::nullopt}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace morvik::files
