#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_error.h"

namespace morvik::files {

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        throw FileError(path, errno);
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
