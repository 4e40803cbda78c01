#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvik::base {

// Owns one file descriptor and closes it once.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);
    // Closes now and reports close's own failure (errno set), which can be a late write error.
    bool Close();

  private:
    int fd_ = -1;
};

// Reads until n bytes or the end of the file, retrying interrupted and short reads. Returns
// the count read, or -1 with errno set.
ssize_t ReadFully(int fd, void* buffer, std::size_t n);
ssize_t PreadFully(int fd, void* buffer, std::size_t n, std::uint64_t offset);

// Writes all n bytes; false with errno set on failure (a full disk gives ENOSPC, a write that
// takes nothing and reports no error EIO).
bool WriteAll(int fd, const void* data, std::size_t n);
bool PwriteAll(int fd, const void* data, std::size_t n, std::uint64_t offset);

// The system's text for an errno value.
std::string ErrnoText(int error_number);

// The process's file-creation mask, read without changing it (Linux /proc), or 022.
mode_t CurrentUmask();

}  // namespace morvik::base
