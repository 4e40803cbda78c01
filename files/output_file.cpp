/*
 * Writes an output into an unnamed file and links it to its final name only at the end, then
 * offers the flush and removal needed before a source is deleted. Create opens the file in the
 * target's directory, the caller writes through fd(), and Keep links before it closes. After
 * kNameTaken the file stays open, so Rename and another Keep can follow.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/posix_io.h"
#include "files/file_error.h"
#include "files/input_file.h"

namespace morvik::files {

namespace {

// Keeps the slash: "out/a.AN" gives "out/", and a bare "a.AN" gives an empty string.
std::string DirectoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool OutputFile::Create(const std::string& path, mode_t mode) {
    Discard();
    struct stat st {};
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    if (::lstat(path.c_str(), &st) == 0) {
        return false;
    }
    if (const int error = file_.Open(DirectoryPart(path), mode); error != 0) {
        throw FileError(path, error);
    }
    path_ = path;
    return true;
}

OutputFile::KeepResult OutputFile::Keep() {
    if (file_.fd() < 0) {
        return KeepResult::kFailed;
    }
    const int linked = file_.Link(NamePart(path_));
    if (linked == EEXIST) {
        return KeepResult::kNameTaken;
    }
    if (linked != 0) {
        Discard();
        return KeepResult::kFailed;
    }
    // A write error can surface as late as the close, so the output counts as kept only after it.
    if (file_.Close() != 0) {
        // Named already, but its data may be incomplete: it must not stay looking whole.
        ::unlink(path_.c_str());
        path_.clear();
        return KeepResult::kFailed;
    }
    path_.clear();
    return KeepResult::kKept;
}

void OutputFile::Discard() {
    file_.Discard();
    path_.clear();
}

void SyncToStableStorage(const std::string& path) {
    // The name may have been given to something else meanwhile, a FIFO for instance.
    struct stat st {};
    const base::UniqueFd fd = OpenRegularInput(path, st);
    if (::fsync(fd.get()) != 0) {
        throw FileError(path, errno);
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 || ::fsync(dir_fd) != 0) {
        // Saved first, because close may overwrite errno.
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
