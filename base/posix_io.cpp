/*
 * Wraps descriptor ownership and the POSIX read and write calls, which may transfer fewer bytes
 * than asked or be interrupted by a signal. Two template loops hold the retry logic, and the
 * sequential and positioned functions each hand one of them a lambda with the system call. Failed
 * transfers leave the cause in errno, which ErrnoText can turn into text.
 */
#include "base/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace morvik::base {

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
    // Ownership is given up before the call, so the destructor cannot close the same number again
    // when close fails; by then another thread may have been given it.
    const int fd = Release();
    return ::close(fd) == 0;
}

namespace {

// Repeats a read-like call (read or pread at offset + done) until n bytes came or the end.
template <typename ReadOp>
ssize_t RepeatRead(void* buffer, std::size_t n, ReadOp op) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        // The running count goes to op as well: pread needs it to move its offset, while read
        // ignores it because the kernel advances the file position. With n = 10 and a first result
        // of 4, the next call asks for 6 bytes at p + 4.
        const ssize_t got = op(p + done, n - done, done);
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

// Repeats a write-like call until all n bytes are out.
template <typename WriteOp>
bool RepeatWrite(const void* data, std::size_t n, WriteOp op) {
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = op(p + done, n - done, done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            // No progress and no error (some FUSE file systems): retrying would loop forever.
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

ssize_t ReadFully(int fd, void* buffer, std::size_t n) {
    return RepeatRead(
        buffer, n, [fd](char* p, std::size_t count, std::size_t) { return ::read(fd, p, count); });
}

ssize_t PreadFully(int fd, void* buffer, std::size_t n, std::uint64_t offset) {
    return RepeatRead(buffer, n, [fd, offset](char* p, std::size_t count, std::size_t done) {
        return ::pread(fd, p, count, static_cast<off_t>(offset + done));
    });
}

bool WriteAll(int fd, const void* data, std::size_t n) {
    return RepeatWrite(data, n, [fd](const char* p, std::size_t count, std::size_t) {
        return ::write(fd, p, count);
    });
}

bool PwriteAll(int fd, const void* data, std::size_t n, std::uint64_t offset) {
    return RepeatWrite(data, n, [fd, offset](const char* p, std::size_t count, std::size_t done) {
        return ::pwrite(fd, p, count, static_cast<off_t>(offset + done));
    });
}

std::string ErrnoText(int error_number) {
    char buffer[256];
    // GNU strerror_r returns the text, which need not be in buffer.
    return std::string(::strerror_r(error_number, buffer, sizeof buffer));
}

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // The digits are octal and follow a tab, which stoul skips: "0022" gives 022, 18 in
            // decimal.
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        }
    }
    return 022;
}

}  // namespace morvik::base
