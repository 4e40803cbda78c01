#include "archiver/extracted_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "archiver/lha_archiver.h"
#include "base/atomic_file.h"

namespace morvik::archiver {

namespace {

constexpr mode_t kNewFileMode = 0666;  // the umask narrows it, as for any new file
constexpr int kTempNameAttempts = 100;
constexpr std::uint64_t kWriteBackStep = std::uint64_t{2} << 20;  // bytes
constexpr std::string_view kTempPrefix = ".morvik-";

std::atomic<std::uint64_t> next_temporary{0};

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The owner's process id of a name made by TemporaryName, or 0 for any other name.
pid_t TemporaryOwner(std::string_view name) {
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix) {
        return 0;
    }
    name.remove_prefix(kTempPrefix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    if (error != std::errc() || end != name.data() + dash || pid <= 0) {
        return 0;
    }
    const std::string_view sequence = name.substr(dash + 1);
    for (const char c : sequence) {
        if (c < '0' || c > '9') {
            return 0;
        }
    }
    return pid;
}

bool ProcessIsAlive(pid_t pid) {
    // EPERM: it exists but belongs to someone else.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string TemporaryName(pid_t pid, std::uint64_t n) {
    return std::string(kTempPrefix) + std::to_string(pid) + "-" + std::to_string(n);
}

bool IsTemporaryName(const std::string& name) {
    return TemporaryOwner(name) != 0;
}

ExtractedFile::ExtractedFile(int dir_fd, std::string name)
    : dir_fd_(dir_fd), name_(std::move(name)) {}

ExtractedFile::~ExtractedFile() {
    if (!named_) {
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
    static const bool proc_available = ::access("/proc/self/fd", X_OK) == 0;
    if (proc_available) {
        const int fd = ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            fd_.Reset(fd);
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return errno;
        }
    }
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string candidate = TemporaryName(::getpid(), next_temporary++);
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
        temp_name_.clear();
    }
    named_ = true;
    // The data is already durable; close cannot lose any of it now.
    fd_.Close();
    return 0;
}

void RemoveStaleTemporaries(const std::string& directory) {
    base::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        return;
    }
    // fdopendir takes the descriptor over; give it its own.
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    const pid_t self = ::getpid();
    while (const struct dirent* entry = ::readdir(listing)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner != 0 && owner != self && !ProcessIsAlive(owner)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : stale) {
        struct stat st {};
        // Only plain files: a folder or a link of that name is not ours.
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(dir.get(), name.c_str(), 0);
        }
    }
}

}  // namespace morvik::archiver
