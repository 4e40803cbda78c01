#include "files/integrity_tag.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "files/encryption_step.h"
#include "files/restore_step.h"
#include "keys/name_field.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::ScriptedUi;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

constexpr std::string_view kCode = "QabcQ";  // first and last equal: m = 0

class IntegrityTagTest : public ::testing::Test {
  protected:
    // Encrypts content stored as `name` into dir/f.AN and gives the file's bytes.
    std::string EncryptFile(const std::string& content, const std::string& name = "data.txt",
                            std::string_view code = kCode) {
        WriteFile(dir_ / "plain", content);
        ScriptedUi ui;
        const auto result = RunEncryptionStep(
            {dir_ / "plain", dir_ / "f.AN", std::string(code), name, "status"}, ui);
        EXPECT_EQ(result.outcome, StepOutcome::kDone);
        std::filesystem::remove(dir_.path() / "plain");
        return ReadFile(dir_ / "f.AN");
    }

    // Restores dir/f.AN into dir/out and gives what was shown.
    std::vector<std::string> RestoreFile(std::string_view code = kCode) {
        std::filesystem::create_directories(dir_.path() / "out");
        ScriptedUi ui;
        outcome_ =
            RunRestoreStep({dir_ / "f.AN", dir_ / "out", "", std::string(code), "status"}, ui)
                .outcome;
        return ui.Shown();
    }

    bool OutputEmpty() const { return std::filesystem::is_empty(dir_.path() / "out"); }
    std::string NotVerified() const {
        return "notice: \"" + (dir_ / "f.AN") +
               "\"を正しく復元できませんでした。\n公開鍵コードが違うか、ファイルが壊れています。";
    }

    TempDir dir_;
    StepOutcome outcome_ = StepOutcome::kDone;
};

TEST_F(IntegrityTagTest, WritersPutTheTagBehindTheCheckString) {
    const std::string content = "hello, tag";
    const std::string file = EncryptFile(content);
    const std::size_t offset = keys::kCheckPrefixLength + 1;  // m = 0
    EXPECT_EQ(file.substr(offset, 4), std::string("MVK\x01"));
    const auto* tag = reinterpret_cast<const std::uint8_t*>(file.data() + offset);
    EXPECT_EQ(tag[4], content.size());
    EXPECT_EQ(std::string(file.data() + offset + 5, 7), std::string(7, '\0'));
    const auto crc = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
    EXPECT_EQ(tag[12] | tag[13] << 8 | tag[14] << 16 | static_cast<std::uint32_t>(tag[15]) << 24,
              crc);
    const auto tag_crc = static_cast<std::uint32_t>(::crc32(0, tag, 16));
    EXPECT_EQ(tag[16] | tag[17] << 8 | tag[18] << 16 | static_cast<std::uint32_t>(tag[19]) << 24,
              tag_crc);
    // The rest of the filler stays zero.
    const std::size_t name_start = kHeaderSize - std::string("data.txt").size() - 1;
    EXPECT_EQ(file.substr(offset + kTagSize, name_start - offset - kTagSize),
              std::string(name_start - offset - kTagSize, '\0'));
}

TEST_F(IntegrityTagTest, TheTagIsWrittenExactlyWhenItFitsBeforeTheName) {
    const std::string code = "ABCD";  // m = 4
    EXPECT_TRUE(TagOffset(code, std::string(221 - 4, 'n')));
    EXPECT_FALSE(TagOffset(code, std::string(222 - 4, 'n')));

    const std::string fits = EncryptFile("x", std::string(221 - 4, 'n'), code);
    EXPECT_EQ(fits.substr(18, 4), std::string("MVK\x01"));
    std::filesystem::remove(dir_.path() / "f.AN");
    const std::string too_long = EncryptFile("x", std::string(222 - 4, 'n'), code);
    EXPECT_EQ(too_long.substr(18, 4), std::string(4, '\0'));
    EXPECT_TRUE(RestoreFile(code).size() == 1);  // the status alone: restored
    EXPECT_EQ(ReadFile(dir_ / ("out/" + std::string(218, 'n'))), "x");
}

TEST_F(IntegrityTagTest, IntactFilesWithAndWithoutTagRestore) {
    EncryptFile("tagged content");
    RestoreFile();
    EXPECT_EQ(outcome_, StepOutcome::kDone);
    EXPECT_EQ(ReadFile(dir_ / "out/data.txt"), "tagged content");

    // A file of a writer that leaves the filler zero restores as before, truncated or not:
    // the one short block loses its first byte, since blocks are stored reversed.
    std::filesystem::remove_all(dir_.path() / "out");
    std::filesystem::remove(dir_.path() / "f.AN");
    std::string file = EncryptFile("untagged content");
    file.replace(keys::kCheckPrefixLength + 1, kTagSize, kTagSize, '\0');
    file.pop_back();
    WriteFile(dir_ / "f.AN", file);
    RestoreFile();
    EXPECT_EQ(outcome_, StepOutcome::kDone);
    EXPECT_EQ(ReadFile(dir_ / "out/data.txt"), "ntagged content");
}

TEST_F(IntegrityTagTest, TheTagDoesNotChangeWhatAReaderIgnoringTheFillerRestores) {
    const std::string content(5000, 'z');
    std::string file = EncryptFile(content);
    file.replace(keys::kCheckPrefixLength + 1, kTagSize, kTagSize, '\0');
    WriteFile(dir_ / "f.AN", file);
    RestoreFile();
    EXPECT_EQ(ReadFile(dir_ / "out/data.txt"), content);
}

TEST_F(IntegrityTagTest, AnotherCodeWithTheSameCheckStringLeavesNothingBehind) {
    EncryptFile("for the owner only");
    EXPECT_EQ(RestoreFile("QxyzQ"), (std::vector<std::string>{"status: status", NotVerified()}));
    EXPECT_EQ(outcome_, StepOutcome::kRefused);
    EXPECT_TRUE(OutputEmpty());
}

TEST(IntegrityTagMark, OnlyTheExactMarkCountsAsIncomplete) {
    Header header = BuildHeader(kCode, "data.txt");
    const std::size_t offset = *TagOffset(kCode, "data.txt");
    auto put = [&](const std::array<std::uint8_t, kTagSize>& tag) {
        std::copy(tag.begin(), tag.end(), header.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(EncodeIncompleteTag());
    EXPECT_EQ(ReadTag(header, kCode).state, TagState::kIncomplete);
    // The mark is both fields all ones; a real length with the CRC all ones is a real tag.
    put(EncodeTag({~std::uint64_t{0}, 0x12345678}));
    EXPECT_EQ(ReadTag(header, kCode).state, TagState::kPresent);
    put(EncodeTag({42, ~std::uint32_t{0}}));
    EXPECT_EQ(ReadTag(header, kCode).state, TagState::kPresent);
}

struct DamageCase {
    const char* name;
    void (*damage)(std::string& file);
};

class TagDamage : public IntegrityTagTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TagDamage, IsRefusedWithNothingOnDisk) {
    std::string file = EncryptFile(std::string(3000, 'd') + "end");
    GetParam().damage(file);
    WriteFile(dir_ / "f.AN", file);
    EXPECT_EQ(RestoreFile(), (std::vector<std::string>{"status: status", NotVerified()}));
    EXPECT_EQ(outcome_, StepOutcome::kRefused);
    EXPECT_TRUE(OutputEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, TagDamage,
    ::testing::Values(DamageCase{"TruncatedByOneByte", [](std::string& f) { f.pop_back(); }},
                      DamageCase{"OneByteTooMany", [](std::string& f) { f.push_back('x'); }},
                      DamageCase{"FlippedDataBit", [](std::string& f) { f[1000] ^= 0x10; }},
                      DamageCase{"DamagedTagLength",
                                 [](std::string& f) { f[keys::kCheckPrefixLength + 6] ^= 1; }},
                      DamageCase{"DamagedTagCrc",
                                 [](std::string& f) { f[keys::kCheckPrefixLength + 19] ^= 1; }},
                      // What a writer leaves when it is stopped before the end: the tag it
                      // put in with the header, still marked incomplete.
                      DamageCase{"CutOffWhileWritten",
                                 [](std::string& f) {
                                     const auto tag = EncodeIncompleteTag();
                                     f.replace(keys::kCheckPrefixLength + 1, kTagSize,
                                               reinterpret_cast<const char*>(tag.data()), kTagSize);
                                     f.resize(kHeaderSize + 1000);
                                 }},
                      DamageCase{"StoppedJustBeforeTheTag",
                                 [](std::string& f) {
                                     const auto tag = EncodeIncompleteTag();
                                     f.replace(keys::kCheckPrefixLength + 1, kTagSize,
                                               reinterpret_cast<const char*>(tag.data()), kTagSize);
                                 }}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvik::files
