/*
 * Makes input files for benchmarks and answers questions about files and disks, with plain system
 * calls. Both makers hand MakeFile a lambda that fills one chunk at a time and keeps its generator
 * state between chunks, so the same size and seed give the same bytes. Files are created, not
 * overwritten, so a path must be free before it is made. A failure to create or write throws,
 * while the comparison and the size queries answer false or 0.
 */
#include "bench_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace morvik::bench {

namespace {

constexpr std::size_t kChunk = 1 << 20;  // bytes per write while making inputs

// splitmix64: fast and good enough for data that must merely not compress.
std::uint64_t Next(std::uint64_t& state) {
    // The state moves on by a fixed odd step, so it passes through all 2^64 values before
    // repeating, and any seed will do, 0 included.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int OpenNew(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    return fd;
}

void WriteAllOrThrow(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            throw std::runtime_error(path + ": " + std::strerror(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// fill(data, n) must set all n bytes, as the chunk is reused and would otherwise carry old ones. n
// is kChunk except for a shorter last piece; size 0 leaves an empty file without a call to fill.
template <typename Fill>
void MakeFile(const std::string& path, std::uint64_t size, Fill fill) {
    const int fd = OpenNew(path);
    std::vector<char> chunk(kChunk);
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
        fill(chunk.data(), n);
        WriteAllOrThrow(fd, chunk.data(), n, path);
        done += n;
    }
    // Some file systems report a failed write as late as close.
    if (::close(fd) != 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
}

}  // namespace

void MakeRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
    std::uint64_t state = seed;
    MakeFile(path, size, [&state](char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; i += 8) {
            const std::uint64_t word = Next(state);
            std::memcpy(data + i, &word, std::min<std::size_t>(8, n - i));
        }
    });
}

void MakeTextFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
    static constexpr std::array<const char*, 24> kWords = {
        "the",   "file", "is",     "encrypted", "with", "a",      "code",    "of",
        "block", "each", "length", "follows",   "from", "key",    "and",     "restored",
        "under", "name", "it",     "had",       "when", "packed", "archive", "first"};
    std::uint64_t state = seed;
    std::string pending;
    MakeFile(path, size, [&](char* data, std::size_t n) {
        while (pending.size() < n) {
            const std::uint64_t r = Next(state);
            const int words = 6 + static_cast<int>(r % 9);
            std::uint64_t bits = Next(state);
            for (int w = 0; w < words; ++w) {
                pending += kWords[bits % kWords.size()];
                bits /= kWords.size();
                // Each word uses up one base-24 digit of bits: 50 picks word 2, "is", and leaves
                // 2. Below 24 little randomness remains, and soon every pick would be word 0, so a
                // new number is drawn.
                if (bits < kWords.size()) {
                    bits = Next(state);
                }
                pending += w + 1 < words ? ' ' : '.';
            }
            pending += ' ';
            pending += std::to_string(r >> 48);
            pending += '\n';
        }
        // Whole lines are made until n bytes are there; the surplus waits in pending for the next
        // chunk, so lines run on across chunks and the file's last one may be cut.
        std::memcpy(data, pending.data(), n);
        pending.erase(0, n);
    });
}

bool SameContent(const std::string& a, const std::string& b) {
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::vector<char> ba(kChunk);
    std::vector<char> bb(kChunk);
    while (same) {
        const ssize_t na = ::read(fa, ba.data(), kChunk);
        ssize_t nb = 0;
        while (nb < na) {  // read the same count from b
            const ssize_t n = ::read(fb, bb.data() + nb, static_cast<std::size_t>(na - nb));
            if (n <= 0) {
                break;
            }
            nb += n;
        }
        // na is tested first, so a read error doesn't reach memcmp as a huge size.
        if (na < 0 || nb != na ||
            std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) {
            same = false;
        } else if (na == 0) {
            // The first file has ended, so the second must have too: one more byte from it means
            // that it is longer.
            char extra = 0;
            same = ::read(fb, &extra, 1) == 0;
            break;
        }
    }
    if (fa >= 0) {
        ::close(fa);
    }
    if (fb >= 0) {
        ::close(fb);
    }
    return same;
}

void ReadThrough(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    std::vector<char> buffer(kChunk);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

std::uint64_t FreeBytes(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) {
        return 0;
    }
    // f_bavail counts units of f_frsize and leaves out blocks reserved for root.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::uint64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace morvik::bench
