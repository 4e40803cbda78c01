/*
 * Opens regular files for reading and maps the two kinds of failure to their exceptions; InputFile
 * then owns the descriptor until it is destroyed.
 */
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/regular_file.h"
#include "files/file_error.h"

namespace morvik::files {

base::UniqueFd OpenRegularInput(const std::string& path, struct stat& st) {
    base::UniqueFd fd;
    const int opened = base::OpenRegularFile(path, O_RDONLY, fd, st);
    if (opened == base::kNotRegularFile) {
        throw NotRegularFileError(path);
    }
    if (opened != 0) {
        throw FileError(path, opened);
    }
    return fd;
}

InputFile::InputFile(const std::string& path) : path_(path) {
    struct stat st {};
    // Release() passes ownership to fd_, which the destructor closes. If the open throws, the
    // destructor never runs.
    fd_ = OpenRegularInput(path, st).Release();
    mode_ = st.st_mode & 07777;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
    ::close(fd_);
}

// Asks the open descriptor at each call, so a rename does not matter.
std::uint64_t InputFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        throw FileError(path_, errno);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace morvik::files
