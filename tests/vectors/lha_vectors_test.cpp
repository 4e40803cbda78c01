// Our LHA archives byte for byte, both ways: adding the file makes exactly the vector's
// archive, and extracting the vector gives back the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archiver/lha_archiver.h"
#include "support/temp_dir.h"
#include "vectors/vector_file.h"

namespace morvik::archiver {
namespace {

using morvik::testing::KnownAnswer;
using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

// The references point into the test parameter, which outlives the fixture, so nothing is copied.
// vector_ must stay first, since the others are initialised from it.
class LhaVector : public ::testing::TestWithParam<KnownAnswer> {
  protected:
    const KnownAnswer& vector_ = GetParam();
    const std::string& name_ = vector_.Field("name");
    const std::string& content_ = vector_.Bytes("content");
    const std::string& archive_ = vector_.Bytes("archive");
    TempDir dir_;
};

TEST_P(LhaVector, AddingTheFileMakesTheseBytes) {
    std::filesystem::create_directory(dir_ / "in");
    const std::string file = dir_ / ("in/" + name_);
    WriteFile(file, content_);
    const time_t mtime = std::stoll(vector_.Field("mtime"));
    // The first entry is the access time and the second the modification time, both in whole
    // seconds with no nanoseconds.
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    // Writing the content sets the modification time to the present, so this must follow WriteFile
    // and precede AddFile. Otherwise the archiver would see a different time on each run.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const ArchiveResult added = AddFile(dir_ / "a.lzh", file);
    ASSERT_TRUE(added.ok()) << added.reason;
    EXPECT_EQ(ReadFile(dir_ / "a.lzh"), archive_);
}

TEST_P(LhaVector, ExtractingGivesTheFileBack) {
    WriteFile(dir_ / "a.lzh", archive_);
    std::filesystem::create_directory(dir_ / "out");
    const ArchiveResult extracted = ExtractAll(dir_ / "a.lzh", dir_ / "out");
    ASSERT_TRUE(extracted.ok()) << extracted.reason;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "out")) {
        names.push_back(entry.path().filename().string());
    }
    // Comparing the whole list catches a missing, renamed or extra entry. The unspecified order of
    // directory iteration does not matter, as just one name can pass. It also stops the test
    // before a file that is not there is read.
    ASSERT_EQ(names, std::vector<std::string>{name_});
    EXPECT_EQ(ReadFile(dir_ / ("out/" + name_)), content_);
}

INSTANTIATE_TEST_SUITE_P(Vectors, LhaVector,
                         ::testing::ValuesIn(morvik::testing::KnownAnswers("lha")),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace morvik::archiver
