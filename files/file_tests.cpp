#include "files/file_tests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/posix_io.h"
#include "base/regular_file.h"
#include "files/file_error.h"
#include "keys/name_field.h"

namespace morvik::files {

namespace {

// The first bytes of a file, as many as it has up to the longest start the tests below look
// at (the check string's first part).
struct FileStart {
    std::array<std::uint8_t, 14> bytes{};
    std::size_t got = 0;
};

// The start of the file at path; nothing when nothing of that name exists. Nothing that is
// no regular file starts like a file of ours; a directory is an error. The existence is asked
// only when the file cannot be opened for that reason, so that a packing command's look at
// each input costs no extra call: a dangling symbolic link exists and is an error.
std::optional<FileStart> ReadStartIfThere(const std::string& path) {
    FileStart start;
    base::UniqueFd opened;
    struct stat st {};
    if (const int error = base::OpenRegularFile(path, O_RDONLY, opened, st); error != 0) {
        if (error == base::kNotRegularFile && !S_ISDIR(st.st_mode)) {
            return start;
        }
        if ((error == ENOENT || error == ENOTDIR) && !PathExists(path)) {
            return std::nullopt;
        }
        throw FileError(path, error == base::kNotRegularFile ? EISDIR : error);
    }
    const ssize_t got = base::ReadFully(opened.get(), start.bytes.data(), start.bytes.size());
    if (got < 0) {
        throw FileError(path, errno);
    }
    start.got = static_cast<std::size_t>(got);
    return start;
}

bool StartsEncrypted(const FileStart& start) {
    const std::string_view prefix = keys::CheckStringPrefix();
    return start.got >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), start.bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool StartsLikeLha(const FileStart& start) {
    return start.got >= 5 && start.bytes[2] == '-' && start.bytes[3] == 'l' &&
           start.bytes[4] == 'h';
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw FileError(path, errno);
}

bool IsEncryptedFile(const std::string& path) {
    const std::optional<FileStart> start = ReadStartIfThere(path);
    return !start || StartsEncrypted(*start);
}

bool IsLhaArchive(const std::string& path) {
    const std::optional<FileStart> start = ReadStartIfThere(path);
    return !start || StartsLikeLha(*start);
}

bool IsLhaArchiveOrEncrypted(const std::string& path) {
    const std::optional<FileStart> start = ReadStartIfThere(path);
    return !start || StartsLikeLha(*start) || StartsEncrypted(*start);
}

}  // namespace morvik::files
