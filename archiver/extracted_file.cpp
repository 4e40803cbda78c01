#include "archiver/extracted_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace morvik::archiver {

namespace {

constexpr mode_t kNewFileMode = 0666;  // the umask narrows it, as for any new file
constexpr int kTempNameAttempts = 100;
constexpr std::uint64_t kWriteBackStep = std::uint64_t{2} << 20;  // bytes

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

ExtractedFile::ExtractedFile(int dir_fd, std::string name)
    : dir_fd_(dir_fd), name_(std::move(name)) {}

ExtractedFile::~ExtractedFile() {
    if (!committed_) {
        Discard();
    }
}

void ExtractedFile::Discard() {
    fd_.Reset();
    if (!temp_name_.empty()) {
        ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
        temp_name_.clear();
    }
}

int ExtractedFile::Open() {
    // An unnamed file needs /proc to be linked in later by an unprivileged process.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            fd_.Reset(fd);
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return errno;
        }
    }
    std::random_device random;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string candidate = ".morvik-" + std::to_string(random());
        const int fd = ::openat(dir_fd_, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                                kNewFileMode);
        if (fd >= 0) {
            fd_.Reset(fd);
            temp_name_ = candidate;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int ExtractedFile::Write(const void* data, std::size_t n) {
    if (!base::WriteAll(fd_.get(), data, n)) {
        return errno;
    }
    written_ += n;
    // Start write-back of what is written so far without waiting for it, so that the final
    // fsync has little left to wait for.
    if (written_ - flushed_ >= kWriteBackStep) {
        ::sync_file_range(fd_.get(), static_cast<off_t>(flushed_),
                          static_cast<off_t>(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
    return 0;
}

int ExtractedFile::Commit(std::int64_t mtime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
    ::futimens(fd_.get(), times);  // a time that cannot be set is no reason to lose the file
    if (::fsync(fd_.get()) != 0) {
        return errno;
    }
    if (temp_name_.empty()) {
        if (::linkat(AT_FDCWD, ProcFdPath(fd_.get()).c_str(), dir_fd_, name_.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
    } else if (::renameat2(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str(), RENAME_NOREPLACE) ==
               0) {
        temp_name_.clear();
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No RENAME_NOREPLACE here: link() refuses an existing name just the same.
        if (::linkat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str(), 0) != 0) {
            return errno;
        }
    } else {
        return errno;
    }
    committed_ = true;
    // fsync has already reported any write-back error; close cannot lose data after it.
    fd_.Close();
    if (!temp_name_.empty()) {
        ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
        temp_name_.clear();
    }
    return 0;
}

}  // namespace morvik::archiver
