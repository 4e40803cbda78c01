/*
 * Checks the tests that classify a file by its first bytes as encrypted or as an LHA archive, and
 * the check that an input is a regular file. Real files, directories and links in a temporary
 * directory show three outcomes that callers must keep apart: a yes or no, a missing path, and an
 * entry that exists but cannot be read, which throws.
 */
#include "files/file_tests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/encrypted_header.h"
#include "files/file_error.h"
#include "files/input_checks.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::TempDir;
using morvik::testing::WriteFile;

std::string HeaderBytes(std::string_view code) {
    const Header header = BuildHeader(code, "name.txt");
    return {header.begin(), header.end()};
}

// A true answer does not prove that a file exists. Callers that care have to ask PathExists() as
// well.
TEST(FileTests, AnswerTrueForMissingFiles) {
    TempDir dir;
    EXPECT_FALSE(PathExists(dir / "missing"));
    EXPECT_TRUE(IsEncryptedFile(dir / "missing"));
    EXPECT_TRUE(IsLhaArchive(dir / "missing"));
    EXPECT_TRUE(IsLhaArchiveOrEncrypted(dir / "missing"));
    EXPECT_TRUE(IsEncryptedFile(dir / "missing/below"));
}

// A file's bytes and the answers expected from the two separate tests; the combined test must give
// their logical or.
struct ContentCase {
    const char* name;
    std::string content;
    bool encrypted;
    bool lha;
};

class FileTestContents : public ::testing::TestWithParam<ContentCase> {};

TEST_P(FileTestContents, ClassifyTheFile) {
    TempDir dir;
    WriteFile(dir / "f", GetParam().content);
    EXPECT_EQ(IsEncryptedFile(dir / "f"), GetParam().encrypted);
    EXPECT_EQ(IsLhaArchive(dir / "f"), GetParam().lha);
    EXPECT_EQ(IsLhaArchiveOrEncrypted(dir / "f"), GetParam().lha || GetParam().encrypted);
}

// The borders are tested from both sides. An encrypted file is known by its first 13 bytes, so 12
// are too few, and the code used plays no part. An archive needs "-lh" at offset 2, thus five
// bytes: "xx-lh" passes and "xx-l" does not.
INSTANTIATE_TEST_SUITE_P(
    Contents, FileTestContents,
    ::testing::Values(ContentCase{"Empty", "", false, false},
                      ContentCase{"Short", "abc", false, false},
                      ContentCase{"Encrypted", HeaderBytes("Code1"), true, false},
                      ContentCase{"EncryptedWithAnotherCode", HeaderBytes("zz"), true, false},
                      ContentCase{"JustTheFirst13Bytes", HeaderBytes("k").substr(0, 13), true,
                                  false},
                      ContentCase{"Twelve", HeaderBytes("k").substr(0, 12), false, false},
                      ContentCase{"LhaMethod", std::string("\x2c\x00-lh5-", 7), false, true},
                      ContentCase{"LhaPrefixOnly", std::string("xx-lh", 5), false, true},
                      ContentCase{"FourBytes", std::string("xx-l", 4), false, false},
                      ContentCase{"PlainText", "hello, world\n", false, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FileTests, AnEntryThatCannotBeReadIsAnErrorNamingIt) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    // Caught by hand because the path and the reason inside the error are checked, not just its
    // type.
    try {
        IsEncryptedFile(dir / "sub");
        FAIL() << "a directory cannot be read as a file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), dir / "sub");
        EXPECT_FALSE(error.reason().empty());
    }
    EXPECT_THROW(IsLhaArchive(dir / "sub"), FileError);
    EXPECT_THROW(IsLhaArchiveOrEncrypted(dir / "sub"), FileError);
}

TEST(FileTests, ADanglingSymbolicLinkExists) {
    TempDir dir;
    ASSERT_EQ(::symlink("nowhere", (dir / "link").c_str()), 0);
    // The link itself counts as existing although its target is missing. Reading through it
    // therefore throws instead of giving the true answer of a missing path.
    EXPECT_TRUE(PathExists(dir / "link"));
    EXPECT_THROW(IsEncryptedFile(dir / "link"), FileError);
    EXPECT_THROW(IsLhaArchiveOrEncrypted(dir / "link"), FileError);
    EXPECT_TRUE(CheckRegularInputThere(dir / "link"));
}

TEST(InputChecks, SayWhetherAnInputIsThereAndRefuseWhatIsNoRegularFile) {
    TempDir dir;
    WriteFile(dir / "f", "content");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_TRUE(CheckRegularInputThere(dir / "f"));
    EXPECT_FALSE(CheckRegularInputThere(dir / "missing"));
    // A path below a regular file counts as not there, while a directory, which is there but
    // unusable, throws.
    EXPECT_FALSE(CheckRegularInputThere(dir / "f/below"));
    EXPECT_THROW(CheckRegularInputThere(dir / "sub"), NotRegularFileError);
}

TEST(FileTests, UnreadableFileIsAnError) {
    // Root ignores permission bits, so the expected error would never come.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    TempDir dir;
    WriteFile(dir / "f", "content");
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0), 0);
    EXPECT_THROW(IsEncryptedFile(dir / "f"), FileError);
}

}  // namespace
}  // namespace morvik::files
