#include "files/file_tests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "base/regular_file.h"
#include "files/file_error.h"
#include "keys/name_field.h"

namespace morvik::files {

namespace {

// Reads up to N bytes from the start of the file; how many came is returned with them.
template <std::size_t N>
std::pair<std::array<std::uint8_t, N>, std::size_t> ReadStart(const std::string& path) {
    std::array<std::uint8_t, N> bytes{};
    base::UniqueFd opened;
    struct stat st {};
    if (const int error = base::OpenRegularFile(path, O_RDONLY, opened, st); error != 0) {
        if (error == base::kNotRegularFile && !S_ISDIR(st.st_mode)) {
            return {bytes, 0};  // nothing that is no regular file starts like a file of ours
        }
        throw FileError(path, error == base::kNotRegularFile ? EISDIR : error);
    }
    const int fd = opened.get();
    std::size_t got = 0;
    while (got < N) {
        const ssize_t n = ::read(fd, bytes.data() + got, N - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(path, errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return {bytes, got};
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

namespace {

// The longest start that the tests below look at: the check string's first part.
constexpr std::size_t kStartBytes = 14;

bool StartsEncrypted(const std::array<std::uint8_t, kStartBytes>& bytes, std::size_t got) {
    const std::string_view prefix = keys::CheckStringPrefix();
    if (got < prefix.size()) {
        return false;
    }
    return std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool StartsLikeLha(const std::array<std::uint8_t, kStartBytes>& bytes, std::size_t got) {
    return got >= 5 && bytes[2] == '-' && bytes[3] == 'l' && bytes[4] == 'h';
}

}  // namespace

bool IsEncryptedFile(const std::string& path) {
    if (!PathExists(path)) {
        return true;
    }
    const auto [bytes, got] = ReadStart<kStartBytes>(path);
    return StartsEncrypted(bytes, got);
}

bool IsLhaArchive(const std::string& path) {
    if (!PathExists(path)) {
        return true;
    }
    const auto [bytes, got] = ReadStart<kStartBytes>(path);
    return StartsLikeLha(bytes, got);
}

bool IsLhaArchiveOrEncrypted(const std::string& path) {
    if (!PathExists(path)) {
        return true;
    }
    const auto [bytes, got] = ReadStart<kStartBytes>(path);
    return StartsLikeLha(bytes, got) || StartsEncrypted(bytes, got);
}

}  // namespace morvik::files
