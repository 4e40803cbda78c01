/*
 * Wraps descriptor input and output, path splitting and two small system queries. The four
 * transfer loops share one scheme: a call interrupted by a signal (EINTR) is repeated, and a short
 * transfer is continued from where it stopped.
 */
#include "archiver/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace morvik::archiver {

// fd must not be the number already held, which would be closed and then kept.
void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool UniqueFd::Close() {
    if (fd_ < 0) {
        return true;
    }
    // Ownership is given up before the close, so a later Reset does not close the same number
    // again when this close reports an error.
    const int fd = Release();
    return ::close(fd) == 0;
}

// A result below n means end of file: with 6 bytes left and n = 10, read gives 6, then 0, and 6 is
// returned. After an error the count already read is lost.
ssize_t ReadFully(int fd, void* buffer, std::size_t n) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, p + done, n - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

ssize_t PreadFully(int fd, void* buffer, std::size_t n, std::uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// On false, part of the data may already be written.
bool WriteAll(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool PwriteAll(int fd, const void* data, std::size_t n, std::uint64_t offset) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += put;
        n -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

std::string ErrnoText(int error_number) {
    char buffer[256];
    // GNU strerror_r returns the text, which need not be in buffer.
    return std::string(::strerror_r(error_number, buffer, sizeof buffer));
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // For "Umask:\t0022" the text after the colon is parsed as octal, with stoul skipping
            // the tab, which gives 022.
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        }
    }
    return 022;
}

}  // namespace morvik::archiver
