// A library for LD_PRELOAD that makes one chosen system call fail, so that tests can watch a
// program meet a failing disk. The environment chooses the fault:
//   MORVIK_FAULT_CALL    write, pwrite, read, close, fsync, fdatasync, rename, renameat,
//                        renameat2, linkat or unlinkat (which counts remove() too)
//   MORVIK_FAULT_NTH     the matching call that fails, counted from 1 (default 1)
//   MORVIK_FAULT_ALL     "1": that call and every matching call after it fail (a full disk)
//   MORVIK_FAULT_ERRNO   the errno value it fails with (default EIO)
//   MORVIK_FAULT_PATH    only calls on a path, or on a descriptor whose file's path, contains
//                        this text count (default: every call)
//   MORVIK_FAULT_REPORT  a file to which one line is appended whenever a fault is injected,
//                        so that a test knows its fault was met
//   MORVIK_FAULT_NO_TMPFILE "1": opening an unnamed file (O_TMPFILE) fails with EOPNOTSUPP,
//                        as on file systems without it
//   MORVIK_FAULT_ZERO    "1": a failing write, pwrite or read returns 0 and sets no errno, as
//                        some FUSE file systems do, instead of failing
//   MORVIK_FAULT_KILL    "1": the process is killed (SIGKILL) at the chosen call, before it
//                        happens, as by a power cut or the out-of-memory killer
// Calls made inside the C library itself (for instance by fclose) are not seen.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

struct FaultConfig {
    char call[32] = {};
    char path[1024] = {};
    char report[1024] = {};
    long nth = 1;
    bool all = false;
    int error = EIO;
    bool no_tmpfile = false;
    bool zero = false;
    bool kill = false;
};

FaultConfig config;
std::atomic<bool> configured{false};
std::atomic<long> matching_calls{0};

void CopyEnv(const char* name, char* out, std::size_t size) {
    const char* value = getenv(name);
    if (value != nullptr) {
        strncpy(out, value, size - 1);
    }
}

__attribute__((constructor)) void ReadConfig() {
    CopyEnv("MORVIK_FAULT_CALL", config.call, sizeof config.call);
    CopyEnv("MORVIK_FAULT_PATH", config.path, sizeof config.path);
    CopyEnv("MORVIK_FAULT_REPORT", config.report, sizeof config.report);
    if (const char* nth = getenv("MORVIK_FAULT_NTH")) {
        config.nth = strtol(nth, nullptr, 10);
    }
    if (const char* error = getenv("MORVIK_FAULT_ERRNO")) {
        config.error = static_cast<int>(strtol(error, nullptr, 10));
    }
    const char* all = getenv("MORVIK_FAULT_ALL");
    config.all = all != nullptr && strcmp(all, "1") == 0;
    const char* no_tmpfile = getenv("MORVIK_FAULT_NO_TMPFILE");
    config.no_tmpfile = no_tmpfile != nullptr && strcmp(no_tmpfile, "1") == 0;
    const char* zero = getenv("MORVIK_FAULT_ZERO");
    config.zero = zero != nullptr && strcmp(zero, "1") == 0;
    const char* kill = getenv("MORVIK_FAULT_KILL");
    config.kill = kill != nullptr && strcmp(kill, "1") == 0;
    configured.store(true);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);

void Report(const char* call) {
    if (config.report[0] == '\0') {
        return;
    }
    static const auto real_open = Next<int (*)(const char*, int, ...)>("open");
    static const auto real_write = Next<WriteFn>("write");
    static const auto real_close = Next<int (*)(int)>("close");
    const int fd = real_open(config.report, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[64];
        const int n = snprintf(line, sizeof line, "%s\n", call);
        if (n > 0) {
            real_write(fd, line, static_cast<size_t>(n));
        }
        real_close(fd);
    }
}

bool PathMatches(const char* path) {
    return config.path[0] == '\0' || (path != nullptr && strstr(path, config.path) != nullptr);
}

bool FdMatches(int fd) {
    if (config.path[0] == '\0') {
        return true;
    }
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) {
        return false;
    }
    target[n] = '\0';
    return strstr(target, config.path) != nullptr;
}

// Whether this call of `call` is to fail; sets errno when it is.
bool ShouldFail(const char* call, bool matches) {
    if (!configured.load() || strcmp(config.call, call) != 0 || !matches) {
        return false;
    }
    const long count = matching_calls.fetch_add(1) + 1;
    if (count == config.nth || (config.all && count > config.nth)) {
        Report(call);
        if (config.kill) {
            raise(SIGKILL);
        }
        errno = config.error;
        return true;
    }
    return false;
}

// What a failing transfer returns: -1 with errno set, or 0 for a transfer that takes nothing.
ssize_t FailedTransfer() {
    return config.zero ? 0 : -1;
}

bool RefuseTmpfile(int flags) {
    if (configured.load() && config.no_tmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
    static const auto real = Next<WriteFn>("write");
    return ShouldFail("write", FdMatches(fd)) ? FailedTransfer() : real(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return ShouldFail("pwrite", FdMatches(fd)) ? FailedTransfer() : real(fd, data, n, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off64_t offset) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return ShouldFail("pwrite", FdMatches(fd)) ? FailedTransfer() : real(fd, data, n, offset);
}

ssize_t read(int fd, void* data, size_t n) {
    static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    return ShouldFail("read", FdMatches(fd)) ? FailedTransfer() : real(fd, data, n);
}

int close(int fd) {
    static const auto real = Next<int (*)(int)>("close");
    if (ShouldFail("close", FdMatches(fd))) {
        // A failing close still releases the descriptor, as Linux's does.
        const int error = errno;
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    return ShouldFail("fsync", FdMatches(fd)) ? -1 : real(fd);
}

int fdatasync(int fd) {
    static const auto real = Next<int (*)(int)>("fdatasync");
    return ShouldFail("fdatasync", FdMatches(fd)) ? -1 : real(fd);
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return ShouldFail("rename", PathMatches(from) || PathMatches(to)) ? -1 : real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return ShouldFail("renameat", PathMatches(from) || PathMatches(to))
               ? -1
               : real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) noexcept {
    static const auto real =
        Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return ShouldFail("renameat2", PathMatches(from) || PathMatches(to))
               ? -1
               : real(from_dir, from, to_dir, to, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) noexcept {
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return ShouldFail("linkat", PathMatches(from) || PathMatches(to))
               ? -1
               : real(from_dir, from, to_dir, to, flags);
}

int unlinkat(int dir, const char* path, int flags) noexcept {
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    return ShouldFail("unlinkat", PathMatches(path)) ? -1 : real(dir, path, flags);
}

int remove(const char* path) noexcept {
    static const auto real = Next<int (*)(const char*)>("remove");
    return ShouldFail("unlinkat", PathMatches(path)) ? -1 : real(path);
}

int open(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = __OPEN_NEEDS_MODE(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return RefuseTmpfile(flags) ? -1 : real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = __OPEN_NEEDS_MODE(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return RefuseTmpfile(flags) ? -1 : real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = __OPEN_NEEDS_MODE(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return RefuseTmpfile(flags) ? -1 : real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = __OPEN_NEEDS_MODE(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return RefuseTmpfile(flags) ? -1 : real(dir, path, flags, mode);
}

}  // extern "C"
