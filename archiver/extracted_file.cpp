#include "archiver/extracted_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archiver/lha_archiver.h"
#include "base/atomic_file.h"
#include "base/cleanup_registry.h"
#include "base/temp_owner.h"

namespace morvik::archiver {

namespace {

constexpr int kTempNameAttempts = 100;
constexpr std::uint64_t kWriteBackStep = std::uint64_t{2} << 20;  // bytes

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

ExtractedFile::ExtractedFile(int dir_fd, std::string directory, std::string name)
    : dir_fd_(dir_fd), directory_(std::move(directory)), name_(std::move(name)) {}

ExtractedFile::~ExtractedFile() {
    if (!named_) {
        Discard();
    }
}

void ExtractedFile::ForgetHidden() {
    base::UnregisterFromCleanup(base::InDirectory(directory_, temp_name_));
    temp_name_.clear();
}

void ExtractedFile::Discard() {
    fd_.Reset();
    if (!temp_name_.empty()) {
        ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
        ForgetHidden();
    }
}

int ExtractedFile::Open(mode_t mode) {
    // An unnamed file needs /proc to be linked in later by an unprivileged process.
    static const bool proc_available = ::access("/proc/self/fd", X_OK) == 0;
    if (proc_available) {
        const int fd = ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_.Reset(fd);
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return errno;
        }
    }
    return base::CreateHiddenTemporary(dir_fd_, directory_, mode, temp_name_, fd_);
}

int ExtractedFile::Write(const void* data, std::size_t n) {
    if (!base::WriteAll(fd_.get(), data, n)) {
        return errno;
    }
    written_ += n;
    // Start write-back of what is written so far without waiting for it, so that the final
    // flush has little left to wait for.
    if (written_ - flushed_ >= kWriteBackStep) {
        ::sync_file_range(fd_.get(), static_cast<off_t>(flushed_),
                          static_cast<off_t>(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
    return 0;
}

void ExtractedFile::Finish(std::int64_t mtime) {
    if (mtime != 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        ::futimens(fd_.get(), times);  // a time that cannot be set is no reason to lose the file
    }
    // Small files are left to the one flush of the whole file system, which writes them
    // back together; one request per small file costs more than it saves.
    if (written_ >= kWriteBackStep && written_ > flushed_) {
        ::sync_file_range(fd_.get(), static_cast<off_t>(flushed_), 0, SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
}

int ExtractedFile::Sync() {
    return ::fsync(fd_.get()) == 0 ? 0 : errno;
}

int ExtractedFile::Name() {
    if (temp_name_.empty()) {
        if (::linkat(AT_FDCWD, ProcFdPath(fd_.get()).c_str(), dir_fd_, name_.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
    } else if (const int error = base::RenameNoReplace(dir_fd_, temp_name_, name_); error != 0) {
        return error;
    } else {
        ForgetHidden();
    }
    named_ = true;
    // The data is already durable; close cannot lose any of it now.
    fd_.Close();
    return 0;
}

int ExtractedFile::LinkHidden() {
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string candidate = base::NewTemporaryName(base::kHiddenTempPrefix);
        const std::string full = base::InDirectory(directory_, candidate);
        base::RegisterForCleanup(full);
        if (::linkat(AT_FDCWD, ProcFdPath(fd_.get()).c_str(), dir_fd_, candidate.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            temp_name_ = candidate;
            return 0;
        }
        const int error = errno;
        base::UnregisterFromCleanup(full);
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

int ExtractedFile::NameReplacing() {
    if (!fd_.valid() || named_) {
        return EBADF;
    }
    if (temp_name_.empty()) {
        if (const int error = LinkHidden(); error != 0) {
            Discard();
            return error;
        }
    }
    if (::renameat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    ForgetHidden();
    named_ = true;
    fd_.Close();
    return 0;
}

void RemoveStaleTemporaries(const std::string& directory) {
    base::RemoveStaleTemporaries(directory, base::kHiddenTempPrefix, base::TemporaryKind::kFile);
}

}  // namespace morvik::archiver
