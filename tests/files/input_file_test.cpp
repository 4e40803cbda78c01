#include "files/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/file_error.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::TempDir;
using morvik::testing::WriteFile;

struct NotRegularCase {
    const char* name;
    // Makes the input in dir and gives its path.
    std::string (*make)(const TempDir& dir);
};

class InputFileRefuses : public ::testing::TestWithParam<NotRegularCase> {};

// Each would block on open, stream without end, or lose bytes: refused with the notice that
// names it, at once (a FIFO without a writer must not block the test).
TEST_P(InputFileRefuses, AnythingButARegularFileWithItsNotice) {
    const TempDir dir;
    const std::string path = GetParam().make(dir);
    try {
        const InputFile input(path);
        ADD_FAILURE() << path << " was opened";
    } catch (const NotRegularFileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.reason(), FormatMessage(kNotRegularFile, {path}));
    }
}

// What is flushed after writing is opened as an input is: a name given to a FIFO or a device
// meanwhile must neither block the flush nor pass for the file that was written.
TEST_P(InputFileRefuses, AlsoWhenItIsFlushedToStableStorage) {
    const TempDir dir;
    const std::string path = GetParam().make(dir);
    try {
        SyncToStableStorage(path);
        ADD_FAILURE() << path << " was flushed";
    } catch (const NotRegularFileError& error) {
        EXPECT_EQ(error.path(), path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InputFileRefuses,
    ::testing::Values(
        NotRegularCase{"Fifo",
                       [](const TempDir& dir) {
                           const std::string path = dir / "fifo";
                           EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                           return path;
                       }},
        NotRegularCase{"DevZero", [](const TempDir&) { return std::string("/dev/zero"); }},
        NotRegularCase{"Directory", [](const TempDir& dir) { return dir.path().string(); }},
        NotRegularCase{"SymlinkToAFifo",
                       [](const TempDir& dir) {
                           const std::string fifo = dir / "fifo";
                           EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                           std::filesystem::create_symlink(fifo, dir / "link");
                           return dir / "link";
                       }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A regular file, also through a symbolic link, is opened for blocking reads.
TEST(InputFile, OpensARegularFileForBlockingReads) {
    const TempDir dir;
    WriteFile(dir / "plain", "content");
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    for (const std::string& path : {dir / "plain", dir / "link"}) {
        const InputFile input(path);
        EXPECT_EQ(input.Size(), 7u);
        const int flags = ::fcntl(input.fd(), F_GETFL);
        ASSERT_GE(flags, 0);
        EXPECT_EQ(flags & O_NONBLOCK, 0) << path;
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    }
}

// A missing file stays an ordinary file error, with the system's reason.
TEST(InputFile, AMissingFileIsAFileError) {
    const TempDir dir;
    try {
        const InputFile input(dir / "missing");
        ADD_FAILURE() << "opened";
    } catch (const NotRegularFileError&) {
        ADD_FAILURE() << "a missing file is not a notice";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), dir / "missing");
    }
}

}  // namespace
}  // namespace morvik::files
