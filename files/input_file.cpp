#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_error.h"

namespace morvik::files {

InputFile::InputFile(const std::string& path) : path_(path) {
    // Opening a device can do something by itself (a tape rewinds, a watchdog starts), so
    // what is plainly no regular file is refused before it is opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw NotRegularFileError(path);
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer. What counts is the descriptor
    // that is read: the path may have been replaced since the check above.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        throw FileError(path, errno);
    }
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileError(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw NotRegularFileError(path);
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileError(path, error);
    }
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
    ::close(fd_);
}

std::uint64_t InputFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        throw FileError(path_, errno);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace morvik::files
