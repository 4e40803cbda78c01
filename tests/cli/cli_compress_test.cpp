/*
 * Runs the command line program's encrypt command with --compress and --compress-all, then
 * restores the results with and without --extract. The tests follow one path: inputs in "in",
 * encrypted files in "out", restored files in "r" or "plain". The fixture points TMPDIR at a
 * directory inside the test's own and checks after each test that nothing is left there. Notices
 * are compared with the message texts of the files library, so wording is not repeated here.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "archiver/lha_archiver.h"
#include "cli/cli_fixture.h"
#include "files/encrypted_header.h"
#include "files/file_tests.h"
#include "files/messages.h"

namespace morvik {
namespace {

using testing::CliSays;
using testing::CodeOf;
using testing::kOwnerPassword;
using testing::RandomBytes;
using testing::ReadFile;
using testing::WriteFile;

// Adds whole numbered lines until the text is long enough, then cuts it to exactly n bytes, which
// may end inside a line.
std::string TextContent(std::size_t n) {
    std::string text;
    for (int i = 0; text.size() < n; ++i) {
        text += "line " + std::to_string(i) + " of some text that packs well\n";
    }
    text.resize(n);
    return text;
}

// The archives made for encryption go to a temporary directory of the test's own, which must
// be empty again when the command has ended.
class CliCompress : public testing::CliFilesTest {
  protected:
    CliCompress() {
        std::filesystem::create_directory(*this / "tmp");
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) {
            // The value is copied before setenv below, which may invalidate the pointer from
            // getenv.
            saved_tmpdir_ = old;
        }
        ::setenv("TMPDIR", (*this / "tmp").c_str(), 1);
    }
    ~CliCompress() override {
        // An unset variable and an empty one are different states; the optional keeps them apart
        // so that the environment is put back exactly.
        if (saved_tmpdir_) {
            ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // GoogleTest calls this before the destructor, while the directory still exists.
    void TearDown() override { EXPECT_TRUE(Listing("tmp").empty()); }

    // The name an encrypted file carries inside its header, read with the owner password's code.
    // It can differ from the file's own name: out/a.AN holds a.LZH.
    std::string StoredName(const std::string& name) const {
        const std::string bytes = ReadFile(*this / name);
        files::Header header{};
        // A file shorter than a header leaves the rest of the array zero instead of reading past
        // its end.
        std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
        return files::ReadStoredName(header, CodeOf(kOwnerPassword));
    }

  private:
    std::optional<std::string> saved_tmpdir_;
};

TEST_F(CliCompress, EachFileIsPackedIntoItsOwnArchiveAndExtractedAfterTheRestore) {
    const std::string a = TextContent(200'000);
    // Random bytes hardly compress, so this input covers data that packing cannot shrink much.
    const std::string b = RandomBytes(50'000, 3);
    WriteFile(*this / "in/a.txt", a);
    WriteFile(*this / "in/b.bin", b);
    const auto result =
        Cli({"encrypt", "--self", "--compress", "--out-dir", "out", "in/a.txt", "in/b.bin"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Listing("out"), (std::vector<std::string>{"a.AN", "b.AN"}));
    EXPECT_EQ(StoredName("out/a.AN"), "a.LZH");
    EXPECT_EQ(StoredName("out/b.AN"), "b.LZH");
    // Packing and encrypting leave the input in place and unchanged.
    EXPECT_EQ(ReadFile(*this / "in/a.txt"), a);

    // Without --extract the archive itself comes back.
    std::filesystem::create_directory(*this / "plain");
    ASSERT_EQ(Restore({"--out-dir", "plain", "out/a.AN"}).exit_code, 0);
    EXPECT_TRUE(files::IsLhaArchive(*this / "plain/a.LZH"));

    const auto restored = Restore({"--extract", "--out-dir", "r", "out/a.AN", "out/b.AN"});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(restored.err, "");
    // The exact listing also shows that the restored archives are gone once their members are out.
    EXPECT_EQ(Listing("r"), (std::vector<std::string>{"a.txt", "b.bin"}));
    EXPECT_EQ(ReadFile(*this / "r/a.txt"), a);
    EXPECT_EQ(ReadFile(*this / "r/b.bin"), b);
}

TEST_F(CliCompress, ArchivesAndEncryptedFilesAreNotPackedAgain) {
    WriteFile(*this / "in/member.txt", "member");
    ASSERT_TRUE(archiver::AddFile(*this / "in/x.LZH", *this / "in/member.txt").ok());
    WriteFile(*this / "in/old.txt", "old");
    // The output goes beside the input, giving in/old.AN as an already encrypted input for the
    // second half.
    ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "in", "in/old.txt"}).exit_code, 0);

    const auto archive = Cli({"encrypt", "--self", "--compress", "--out-dir", "out", "in/x.LZH"});
    EXPECT_EQ(archive.exit_code, 0) << archive.err;
    EXPECT_EQ(archive.err,
              CliSays(files::FormatMessage(files::kCompressionCancelled, {"in/x.LZH"})));
    // The archive is encrypted as it is: the stored name keeps .LZH and the exit code is 0,
    // although a notice was printed.
    EXPECT_EQ(StoredName("out/x.AN"), "x.LZH");

    // As the desktop program does: the compression notice, then the encryption notice.
    const auto encrypted =
        Cli({"encrypt", "--self", "--compress", "--out-dir", "out", "in/old.AN"});
    EXPECT_EQ(encrypted.exit_code, 1);
    EXPECT_EQ(encrypted.err,
              CliSays(files::FormatMessage(files::kCompressionCancelled, {"in/old.AN"})) +
                  CliSays(files::FormatMessage(files::kEncryptionCancelled, {"in/old.AN"})));
    // Only the first command left an output; refusing the encrypted file added none.
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"x.AN"});
}

TEST_F(CliCompress, CompressAllPacksEveryFileIntoOneArchive) {
    const std::string a = TextContent(30'000);
    WriteFile(*this / "in/a.txt", a);
    WriteFile(*this / "in/b.txt", "bee");
    const auto result = Cli({"encrypt", "--self", "--compress-all", "All.lzh", "--out-dir", "out",
                             "in/a.txt", "in/b.txt"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"All.AN"});
    // The given archive name is stored with its lower-case ending, while the output replaces the
    // ending with .AN.
    EXPECT_EQ(StoredName("out/All.AN"), "All.lzh");
    EXPECT_EQ(Listing("in"), (std::vector<std::string>{"a.txt", "b.txt"}));

    const auto restored = Restore({"--extract", "--out-dir", "r", "out/All.AN"});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(Listing("r"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadFile(*this / "r/a.txt"), a);
    EXPECT_EQ(ReadFile(*this / "r/b.txt"), "bee");
}

TEST_F(CliCompress, CompressAllStopsOnArchivesEncryptedFilesAndNamesItCannotHoldTwice) {
    WriteFile(*this / "in/a.txt", "a");
    WriteFile(*this / "in/member.txt", "member");
    ASSERT_TRUE(archiver::AddFile(*this / "in/x.LZH", *this / "in/member.txt").ok());
    ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "in", "in/a.txt"}).exit_code, 0);
    std::filesystem::create_directory(*this / "in/sub");
    // The same base name as in/a.txt in another folder: members are stored without their folder,
    // so the two would collide.
    WriteFile(*this / "in/sub/a.txt", "another a");

    // Each input here follows the valid in/a.txt on the command line, so the refusal has to
    // discard the whole batch, not just the one file.
    const std::pair<std::string, std::string> cases[] = {
        {"in/x.LZH", std::string(files::kBatchStopped)},
        {"in/a.AN", std::string(files::kBatchStopped)},
        {"in/sub/a.txt", files::FormatMessage(files::kDuplicateMember, {"in/sub/a.txt", "a.txt"})},
    };
    for (const auto& [input, message] : cases) {
        SCOPED_TRACE(input);
        const auto result = Cli({"encrypt", "--self", "--compress-all", "ALL.LZH", "--out-dir",
                                 "out", "in/a.txt", input});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, CliSays(message));
        EXPECT_TRUE(Listing("out").empty());
    }

    // A missing file is left out with its message; the others are packed.
    const auto missing = Cli({"encrypt", "--self", "--compress-all", "ALL.LZH", "--out-dir", "out",
                              "in/gone.txt", "in/a.txt"});
    // The exit code reports the missing file even though the archive was made from the remaining
    // one.
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "vembra-cli: in/gone.txt: No such file or directory\n");
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"ALL.AN"});
}

TEST_F(CliCompress, AFailedExtractionKeepsTheArchiveAndSaysWhy) {
    WriteFile(*this / "in/a.txt", "new a");
    ASSERT_EQ(Cli({"encrypt", "--self", "--compress", "--out-dir", "out", "in/a.txt"}).exit_code,
              0);
    // A file already under the member's name makes the extraction fail, because it must not be
    // overwritten.
    WriteFile(*this / "r/a.txt", "old a");
    const auto result = Restore({"--extract", "--out-dir", "r", "out/a.AN"});
    EXPECT_EQ(result.exit_code, 1);
    const std::string notice = CliSays(files::FormatMessage(files::kExtractionFailed, {"r/a.LZH"}));
    ASSERT_TRUE(result.err.starts_with(notice)) << result.err;
    // Searching from the end of the notice makes sure that a second message with the reason
    // follows it.
    EXPECT_NE(result.err.find("vembra-cli: ", notice.size()), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(*this / "r/a.txt"), "old a");
    // The archive stays when extraction fails, so the content is still available.
    EXPECT_TRUE(files::IsLhaArchive(*this / "r/a.LZH"));
}

// An archive restored as a.LZH that holds a member a.LZH: the member can only get its name once
// the archive it comes out of is gone, and nothing may be overwritten on the way.
TEST_F(CliCompress, AnArchiveWhoseMemberHasItsOwnNameIsExtractedAnyway) {
    std::filesystem::create_directory(*this / "inner");
    WriteFile(*this / "inner/a.LZH", "the member, not an archive");
    // The outer archive is in/a.LZH and its only member is stored as a.LZH too; the member's
    // content is plain text, which tells the two apart afterwards.
    ASSERT_TRUE(archiver::AddFile(*this / "in/a.LZH", *this / "inner/a.LZH").ok());
    ASSERT_EQ(Cli({"encrypt", "--self", "--out-dir", "out", "in/a.LZH"}).exit_code, 0);
    const auto result = Restore({"--extract", "--out-dir", "r", "out/a.AN"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // One file remains under the shared name, and its content below proves that it is the member
    // and not the archive.
    EXPECT_EQ(Listing("r"), std::vector<std::string>{"a.LZH"});
    EXPECT_EQ(ReadFile(*this / "r/a.LZH"), "the member, not an archive");
}

}  // namespace
}  // namespace morvik
