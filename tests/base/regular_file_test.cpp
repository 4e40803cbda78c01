/*
 * Opens regular files, a FIFO, a directory and a missing name through OpenRegularFile, then checks
 * the result code, the stat data and the flags of the descriptor.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace morvik::base {
namespace {

using morvik::testing::TempDir;
using morvik::testing::WriteFile;

// The descriptor a command gets blocks like any other and keeps what was asked for.
TEST(OpenRegularFile, GivesABlockingDescriptorWithTheFlagsAskedFor) {
    TempDir dir;
    WriteFile(dir / "f", "data");
    for (const int flags : {O_RDONLY, O_RDWR, O_RDWR | O_APPEND}) {
        SCOPED_TRACE(flags);
        UniqueFd fd;
        struct stat st {};
        ASSERT_EQ(OpenRegularFile(dir / "f", flags, fd, st), 0);
        EXPECT_EQ(st.st_size, 4);
        const int status = ::fcntl(fd.get(), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0);
        // The access mode is a field of several bits and O_RDONLY is 0, so it is compared under
        // its mask, not tested as a single bit.
        EXPECT_EQ(status & O_ACCMODE, flags & O_ACCMODE);
        EXPECT_EQ(status & O_APPEND, flags & O_APPEND);
        EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
    }
}

TEST(OpenRegularFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    TempDir dir;
    // Nobody writes to this FIFO: a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const char* name : {"fifo", "."}) {
        SCOPED_TRACE(name);
        UniqueFd fd;
        struct stat st {};
        EXPECT_EQ(OpenRegularFile(dir / name, O_RDONLY, fd, st), kNotRegularFile);
        EXPECT_FALSE(fd.valid());
    }
    UniqueFd fd;
    struct stat st {};
    // A failed open reports its errno value, distinct from kNotRegularFile.
    EXPECT_EQ(OpenRegularFile(dir / "missing", O_RDONLY, fd, st), ENOENT);
}

}  // namespace
}  // namespace morvik::base
