/*
 * Times two ways of filling a fresh file: plain write() loops over a table of buffer sizes and
 * offsets, and the block stream encrypting an input. RunWriteExperiment runs each configuration
 * once per round, keeps the Samples by configuration and hands them to PrintRow after the last
 * round. All runs share one output path, so each timing function removes its file before the next
 * run creates it again.
 */
#include "write_experiment.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench_files.h"
#include "files/block_stream.h"
#include "keys/key_code.h"
#include "statistics.h"

namespace morvik::bench {

namespace {

constexpr std::size_t kPage = 4096;  // bytes

// All in seconds; user and system cover the calling thread alone, so work done on another thread
// would show up only in wall.
struct Sample {
    double wall = 0;
    double user = 0;
    double system = 0;
};

double Seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Runs work and measures this thread's CPU time and the wall time it took.
template <typename Work>
Sample Measure(Work work) {
    rusage before{};
    rusage after{};
    ::getrusage(RUSAGE_THREAD, &before);
    // The clock is read inside the pair of getrusage calls, which keeps their cost out of the wall
    // time.
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    ::getrusage(RUSAGE_THREAD, &after);
    return {std::chrono::duration<double>(stop - start).count(),
            Seconds(after.ru_utime) - Seconds(before.ru_utime),
            Seconds(after.ru_stime) - Seconds(before.ru_stime)};
}

// O_EXCL makes an existing path an error, so a run cannot measure the overwriting of a file that
// is already there.
int CreateFresh(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    return fd;
}

struct WriteConfig {
    std::size_t buffer;       // bytes per write()
    std::size_t offset;       // bytes past a page boundary where the buffer starts
    std::size_t file_offset;  // bytes written first, as the 256-byte header of a .AN is
};

// The caller has already applied config.offset to source, which must hold at least the larger of
// config.buffer and config.file_offset bytes. Each write sends the same bytes again, so the
// buffer's alignment stays constant through the run.
Sample TimeWrites(const std::string& path, const WriteConfig& config, std::uint64_t size,
                  const char* source) {
    const int fd = CreateFresh(path);
    // The close counts towards the sample, while the unlink and sync come after it, so that
    // cleanup is not timed and less writeback is left over for the next run.
    const Sample sample = Measure([&] {
        // These bytes come on top of size. With 256 of them and 1 MiB writes, the loop writes at
        // file positions 256, 1048832 and so on, never on a page boundary.
        if (config.file_offset > 0 &&
            ::write(fd, source, config.file_offset) != static_cast<ssize_t>(config.file_offset)) {
            throw std::runtime_error(path + ": short write");
        }
        for (std::uint64_t done = 0; done < size;) {
            // The last write may be shorter: 2.5 MiB through a 1 MiB buffer goes out as 1, 1 and
            // 0.5 MiB.
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(config.buffer, size - done));
            if (::write(fd, source, n) != static_cast<ssize_t>(n)) {
                throw std::runtime_error(path + ": short write");
            }
            done += n;
        }
        ::close(fd);
    });
    ::unlink(path.c_str());
    ::sync();
    return sample;
}

Sample TimeTransform(const std::string& input, const std::string& path, const std::string& code,
                     std::size_t buffer) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = CreateFresh(path);
    // Both files are opened before the clock starts, so opening them is not counted.
    const Sample sample = Measure([&] {
        const files::StreamResult result = files::TransformBlocks(
            in, input, out, code, files::TransformDirection::kEncrypt, buffer);
        // The stream reports a failed write in its result; throwing here keeps such a run out of
        // the medians.
        if (result.write_failed) {
            throw std::runtime_error(path + ": write failed");
        }
        ::close(out);
    });
    ::close(in);
    ::unlink(path.c_str());
    ::sync();
    return sample;
}

// Needs at least one sample. Each column takes its own median, so one row can combine figures from
// different rounds.
void PrintRow(const std::string& label, const std::vector<Sample>& samples, std::uint64_t size) {
    std::vector<double> wall;
    std::vector<double> user;
    std::vector<double> system;
    for (const Sample& s : samples) {
        wall.push_back(s.wall);
        user.push_back(s.user);
        system.push_back(s.system);
    }
    // CPU time is scaled to a full GiB: 0.2 s of user time for 512 MiB prints as 0.4 s/GiB.
    const double gib = static_cast<double>(size) / (1u << 30);
    // These are iterators into wall; they stay valid because Median sorts a copy.
    const auto [fastest, slowest] = std::minmax_element(wall.begin(), wall.end());
    std::printf("  %-34s %6.3f s (%5.3f..%5.3f) %5.0f MiB/s  user %5.3f s/GiB  sys %5.3f s/GiB\n",
                label.c_str(), Median(wall), *fastest, *slowest,
                static_cast<double>(size) / (1 << 20) / Median(wall), Median(user) / gib,
                Median(system) / gib);
}

}  // namespace

void RunWriteExperiment(const std::string& dir, const std::string& input, std::uint64_t size,
                        int rounds) {
    // Buffer alignment and file-position alignment apart: a .AN starts with a 256-byte header,
    // so the encryption's writes start off a page boundary while a restore's start on one.
    const std::vector<WriteConfig> writes = {
        {256 << 10, 0, 0},  {256 << 10, 16, 0},  {256 << 10, 0, 256}, {1 << 20, 0, 0},
        {1 << 20, 16, 0},   {1 << 20, 512, 0},   {1 << 20, 0, 256},   {1 << 20, 16, 256},
        {1 << 20, 0, 4096}, {1 << 20, 16, 4096}, {4 << 20, 0, 0},     {4 << 20, 16, 0},
        {4 << 20, 0, 256},
    };
    const std::vector<std::size_t> transforms = {256 << 10, 1 << 20, 4 << 20};
    const std::string code = *keys::DeriveKeyCode("benchmark");

    // The largest reach of any configuration, here 4 MiB + 16 bytes, so one block serves them all.
    std::size_t largest = 0;
    for (const WriteConfig& w : writes) {
        largest = std::max(largest, w.buffer + w.offset);
    }
    // The page-aligned start is what makes an offset of 16 mean exactly 16 bytes past a boundary.
    char* block = static_cast<char*>(std::aligned_alloc(kPage, largest + kPage));
    // Touching the whole block now keeps its first-use page faults out of the first timed writes.
    std::memset(block, 0x5a, largest + kPage);

    // Indexed in step with writes and transforms. Each inner vector ends up with one sample per
    // round, so rounds must be at least 1.
    std::vector<std::vector<Sample>> write_samples(writes.size());
    std::vector<std::vector<Sample>> transform_samples(transforms.size());
    const std::string out = dir + "/experiment.out";
    // Taking turns within a round spreads a slow drift of the machine over all configurations
    // instead of loading it onto one.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < writes.size(); ++i) {
            write_samples[i].push_back(TimeWrites(out, writes[i], size, block + writes[i].offset));
        }
        for (std::size_t i = 0; i < transforms.size(); ++i) {
            // Repeated before each transform, as the output written in between may have pushed the
            // input out of the page cache.
            ReadThrough(input);
            transform_samples[i].push_back(TimeTransform(input, out, code, transforms[i]));
        }
    }
    std::free(block);

    std::printf(
        "\nwrite() of a fresh %llu MiB file, by bytes per write, the buffer's offset past a "
        "page boundary\nand the file offset of the first write (medians of %d):\n",
        static_cast<unsigned long long>(size >> 20), rounds);
    // A label reads, for example, "1024 KiB, buffer +16, file +256".
    for (std::size_t i = 0; i < writes.size(); ++i) {
        PrintRow(std::to_string(writes[i].buffer >> 10) + " KiB, buffer +" +
                     std::to_string(writes[i].offset) + ", file +" +
                     std::to_string(writes[i].file_offset),
                 write_samples[i], size);
    }
    std::printf("\nfiles::TransformBlocks (encrypt), warm input, fresh output, by buffer size:\n");
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        PrintRow(std::to_string(transforms[i] >> 10) + " KiB buffer", transform_samples[i], size);
    }
}

}  // namespace morvik::bench
