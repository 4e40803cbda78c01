// Encrypted files byte for byte, both ways: our writer makes exactly the vector's bytes, and
// our reader restores the vector to its name and data. Files that people hold were written
// this way, so none of these bytes may change.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/integrity_tag.h"
#include "files/messages.h"
#include "files/restore_step.h"
#include "files/stop_token.h"
#include "support/open_files.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "vectors/vector_file.h"

namespace morvik::files {
namespace {

using morvik::testing::KnownAnswer;
using morvik::testing::ReadFile;
using morvik::testing::ScriptedUi;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

// Stops the writer at its last progress report, once all the data is written and before the
// tag is filled in, and keeps what the unnamed output holds at that moment.
class StopsAtTheLastReport : public ScriptedUi {
  public:
    explicit StopsAtTheLastReport(std::string output_dir) : output_dir_(std::move(output_dir)) {}

    // The base class handles the report first, and only then is it checked for being the last one.
    // A report with done equal to total counts as the last.
    void ShowProgress(std::uint64_t done, std::uint64_t total) override {
        ScriptedUi::ShowProgress(done, total);
        if (done == total) {
            // The snapshot has to come before the throw: unwinding closes the output, and an
            // unnamed file leaves nothing to read once it is closed.
            seen = morvik::testing::OpenFilesIn(output_dir_);
            throw Stopped();
        }
    }

    std::vector<std::string> seen;

  private:
    std::string output_dir_;
};

// Both tests run once for each vector, with a new fixture and so a fresh directory each time. A
// key missing from the vector throws while the fixture is built, before the test body runs.
class AnVector : public ::testing::TestWithParam<KnownAnswer> {
  protected:
    // Declared first because members are initialised in order and the references below are taken
    // from it.
    const KnownAnswer& vector_ = GetParam();
    const std::string& code_ = vector_.Field("code");
    const std::string& name_ = vector_.Field("name");
    const std::string& tag_ = vector_.Field("tag");
    const std::string& plain_ = vector_.Bytes("plain");
    const std::string& file_ = vector_.Bytes("file");
    TempDir dir_;
};

TEST_P(AnVector, OurWriterMakesTheseBytes) {
    // The output gets its own directory, so that the plain file beside it cannot disturb the check
    // for emptiness.
    std::filesystem::create_directory(dir_ / "out");
    WriteFile(dir_ / "plain", plain_);
    const EncryptionStepArgs args{dir_ / "plain", dir_ / "out/x.AN", code_, name_, "status"};
    if (tag_ == "incomplete") {
        StopsAtTheLastReport ui(dir_ / "out");
        EXPECT_THROW(RunEncryptionStep(args, ui), Stopped);
        // Comparing with a one-element list checks two things: exactly one output was open, and it
        // held the vector's bytes.
        EXPECT_EQ(ui.seen, std::vector<std::string>{file_});
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "out"));
        return;
    }
    ScriptedUi ui;
    ASSERT_EQ(RunEncryptionStep(args, ui).outcome, StepOutcome::kDone);
    EXPECT_EQ(ReadFile(dir_ / "out/x.AN"), file_);
}

TEST_P(AnVector, OurReaderRestoresThem) {
    // The copy below takes kHeaderSize bytes unconditionally, so a shorter vector must end the
    // test here.
    ASSERT_GE(file_.size(), kHeaderSize);
    Header header{};
    std::copy_n(file_.begin(), kHeaderSize, header.begin());
    ASSERT_TRUE(HeaderMatchesCode(header, file_.size(), code_));
    EXPECT_EQ(ReadStoredName(header, code_), name_);
    const TagReading tag = ReadTag(header, code_);
    const std::map<std::string, TagState> states = {{"complete", TagState::kPresent},
                                                    {"incomplete", TagState::kIncomplete},
                                                    {"absent", TagState::kAbsent}};
    // A tag word outside the map makes at() throw, so a misspelt vector fails.
    EXPECT_EQ(tag.state, states.at(tag_));
    // Length and checksum are compared only for a complete tag. The CRC starts from 0, so empty
    // data gives 0.
    if (tag.state == TagState::kPresent) {
        const auto* data = reinterpret_cast<const Bytef*>(plain_.data());
        EXPECT_EQ(tag.tag.plain_length, plain_.size());
        EXPECT_EQ(tag.tag.plain_crc32, ::crc32(0, data, static_cast<uInt>(plain_.size())));
    }

    std::filesystem::create_directory(dir_ / "r");
    WriteFile(dir_ / "v.AN", file_);
    ScriptedUi ui;
    const RestoreStepResult restored =
        RunRestoreStep({dir_ / "v.AN", dir_ / "r", dir_.path(), code_, "status"}, ui);
    if (tag_ == "incomplete") {
        EXPECT_EQ(restored.outcome, StepOutcome::kRefused);
        const std::string notice = "notice: " + FormatMessage(kRestoreNotVerified, {dir_ / "v.AN"});
        // Exactly one notice is required: neither silence nor a repeat passes.
        EXPECT_EQ(std::ranges::count(ui.events, notice), 1);
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "r"));
        return;
    }
    // Vectors whose tag is absent come through here too, so a file without a tag must still
    // restore in full.
    ASSERT_EQ(restored.outcome, StepOutcome::kDone);
    // The input is called v.AN, so this path can match only if the output takes the vector's name
    // and not the input's.
    EXPECT_EQ(restored.output_file, dir_ / ("r/" + name_));
    EXPECT_EQ(ReadFile(restored.output_file), plain_);
}

INSTANTIATE_TEST_SUITE_P(Vectors, AnVector,
                         ::testing::ValuesIn(morvik::testing::KnownAnswers("an")),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace morvik::files
