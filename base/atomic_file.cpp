/*
 * Builds a file aside and gives it its final name only once its content is written. For NewFile
 * the order is Open, writes to fd(), Link, Close; an empty temp_name_ tells Link and Discard that
 * the file is unnamed or already linked. ReplaceFileContents takes the hidden form alone, because
 * its rename has to replace an existing name.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/cleanup_registry.h"
#include "base/temp_owner.h"

namespace morvik::base {

namespace {

constexpr int kTempNameAttempts = 100;
constexpr mode_t kPrivateMode = 0600;  // a settings file made for the first time

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

std::string InDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

int CreateHiddenTemporary(int dir_fd, const std::string& directory, mode_t mode, std::string& name,
                          UniqueFd& fd) {
    RemoveStaleHiddenTemporariesOnce(directory);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string candidate = NewTemporaryName(kHiddenTempPrefix);
        const std::string full = InDirectory(directory, candidate);
        RegisterForCleanup(full);
        const int created =
            ::openat(dir_fd, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (created >= 0) {
            fd.Reset(created);
            name = candidate;
            return 0;
        }
        // errno is kept first because unregistering may change it. Only a name already taken is
        // worth another attempt, up to kTempNameAttempts.
        const int error = errno;
        UnregisterFromCleanup(full);
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

int RenameNoReplace(int dir_fd, const std::string& from, const std::string& to) {
    if (::renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL can mean a file system without the flag, ENOSYS a kernel without the call; other
    // errors, EEXIST included, are final.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // No RENAME_NOREPLACE on this file system: link() refuses an existing name just the same.
    if (::linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(dir_fd, from.c_str(), 0);
    return 0;
}

int NewFile::Open(const std::string& directory, mode_t mode) {
    // Must come before directory_ changes: Discard builds the registered path of an earlier
    // temporary from the old value.
    Discard();
    directory_ = directory;
    linked_ = false;
    const int dir_fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        return errno;
    }
    dir_fd_.Reset(dir_fd);
    // Whatever a killed run left here goes before this run adds to it, also when this run's
    // own file needs no name.
    RemoveStaleHiddenTemporariesOnce(directory_);
    // An unnamed file needs /proc to be linked in later by an unprivileged process.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_.Reset(fd);
            return 0;
        }
        // These errors can mean that O_TMPFILE is not supported here, so the hidden form is tried;
        // others, such as EACCES, are returned.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return errno;
        }
    }
    return CreateHiddenTemporary(dir_fd, directory_, mode, temp_name_, fd_);
}

int NewFile::Link(const std::string& name) {
    if (!fd_.valid() || linked_) {
        return EBADF;
    }
    const int check = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (check < 0) {
        return errno;
    }
    if (::close(check) != 0) {
        return errno;
    }
    if (temp_name_.empty()) {
        // The /proc entry is a symbolic link to the open file; without AT_SYMLINK_FOLLOW the entry
        // itself would be the source of the link.
        if (::linkat(AT_FDCWD, ProcFdPath(fd_.get()).c_str(), dir_fd_.get(), name.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
    } else {
        if (const int error = RenameNoReplace(dir_fd_.get(), temp_name_, name); error != 0) {
            return error;
        }
        UnregisterFromCleanup(InDirectory(directory_, temp_name_));
        temp_name_.clear();
    }
    linked_ = true;
    return 0;
}

int NewFile::Close() {
    dir_fd_.Reset();
    return fd_.Close() ? 0 : errno;
}

// After a successful Link temp_name_ is empty, so this only closes. dir_fd_ goes last because
// unlinkat still needs it.
void NewFile::Discard() {
    fd_.Reset();
    if (!temp_name_.empty()) {
        ::unlinkat(dir_fd_.get(), temp_name_.c_str(), 0);
        UnregisterFromCleanup(InDirectory(directory_, temp_name_));
        temp_name_.clear();
    }
    dir_fd_.Reset();
}

bool ReplaceFileContents(const std::string& path, std::string_view data) {
    const std::size_t slash = path.rfind('/');
    // The slash stays in directory: "/etc/a" splits into "/etc/" and "a", and a bare "a" into ""
    // and "a".
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    UniqueFd dir_fd(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd.valid()) {
        return false;
    }
    std::string temp_name;
    UniqueFd fd;
    if (const int error =
            CreateHiddenTemporary(dir_fd.get(), directory, kPrivateMode, temp_name, fd);
        error != 0) {
        errno = error;
        return false;
    }
    const std::string temp_path = InDirectory(directory, temp_name);
    struct stat old {};
    // fchmod is not narrowed by the umask, unlike the mode given at creation, which stays when
    // there is no old file.
    if (::fstatat(dir_fd.get(), name.c_str(), &old, 0) == 0) {
        ::fchmod(fd.get(), old.st_mode & 07777);
    }
    // The short circuits keep the order write, fsync, close, rename; a failure at one step skips
    // those after it.
    const bool written = WriteAll(fd.get(), data.data(), data.size()) && ::fsync(fd.get()) == 0;
    const bool closed = written && fd.Close();
    if (!closed || ::renameat(dir_fd.get(), temp_name.c_str(), dir_fd.get(), name.c_str()) != 0) {
        // Saved because the clean-up calls below may change errno.
        const int error = errno;
        fd.Reset();
        ::unlinkat(dir_fd.get(), temp_name.c_str(), 0);
        UnregisterFromCleanup(temp_path);
        errno = error;
        return false;
    }
    UnregisterFromCleanup(temp_path);
    // The rename itself reaches the disk with the directory.
    ::fsync(dir_fd.get());
    return true;
}

}  // namespace morvik::base
