#include "files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_error.h"

namespace morvik::files {

bool OutputFile::Create(const std::string& path) {
    Discard();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw FileError(path, errno);
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool OutputFile::CloseAndKeep() {
    if (fd_ < 0) {
        return false;
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
        ::unlink(path_.c_str());
    }
    path_.clear();
    return closed;
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
        fd_ = -1;
    }
    path_.clear();
}

void SyncToStableStorage(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw FileError(path, error);
    }
    ::close(fd);
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 || ::fsync(dir_fd) != 0) {
        const int error = errno;
        if (dir_fd >= 0) {
            ::close(dir_fd);
        }
        throw FileError(directory, error);
    }
    ::close(dir_fd);
}

void RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        throw FileError(path, errno);
    }
}

}  // namespace morvik::files
