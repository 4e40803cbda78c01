/*
 * Spawns child programs and measures them, with the file and argument helpers that benchmarks need
 * around that. Each run is one spawn followed by one wait, so the time and peak memory belong to
 * that child. The loop over jobs calls this once per job and round and keeps the fastest result. A
 * failed run is reported through its ok flag.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace morvik::bench {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kCompareChunk = 1u << 20;  // bytes
}  // namespace

// argv must hold at least the program's name, because argv[0] is read without a check.
Run RunOnce(const std::vector<std::string>& argv, const std::string& cwd,
            const std::string& out_path, const std::string& in_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.empty() ? "/dev/null" : in_path.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.empty() ? "/dev/null" : out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty()) {
        // The child performs its file actions in the order they were added, so relative in_path
        // and out_path are opened from the caller's directory, before the change to cwd.
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return run;
    }
    int status = 0;
    struct rusage usage {};
    // A signal can interrupt the wait, so it is repeated until the child is reaped and usage is
    // filled in.
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return run;
}

std::vector<Run> BestInTurns(int runs, const std::vector<Job>& jobs) {
    std::vector<Run> best(jobs.size());
    std::vector<bool> failed(jobs.size(), false);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            if (failed[k]) {
                continue;
            }
            if (jobs[k].prepare) {
                jobs[k].prepare();
            }
            const Run r = RunOnce(jobs[k].argv, jobs[k].cwd, jobs[k].out_path);
            if (!r.ok) {
                // One failure overrides earlier good times and takes the job out of the remaining
                // rounds.
                failed[k] = true;
                best[k] = r;
            } else if (!best[k].ok || r.seconds < best[k].seconds) {
                // The first success is taken whatever its time: best starts with 0 seconds, which
                // no run could beat.
                best[k] = r;
            }
        }
    }
    return best;
}

bool SameContent(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) {
        return false;
    }
    std::vector<char> ba(kCompareChunk), bb(kCompareChunk);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        // Counts are compared first, so files of different length differ here at the latest. Two
        // equal files of 2.5 MiB take rounds of 1, 1 and 0.5 MiB, then one of 0 bytes that ends
        // the loop.
        if (fa.gcount() != fb.gcount() ||
            std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0) {
            return false;
        }
        if (fa.gcount() == 0) {
            return true;
        }
    }
}

std::vector<std::string> OnOneCore(const std::vector<std::string>& argv) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int first = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        // A mask of processors 2 and 3 gives 2; when the mask cannot be read, first stays 0.
        while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &set)) {
            ++first;
        }
    }
    std::vector<std::string> pinned = {"taskset", "-c", std::to_string(first)};
    pinned.insert(pinned.end(), argv.begin(), argv.end());
    return pinned;
}

bool HasTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t at = 0;
    // With "a:b" at goes 0, 2, 4 and stops. The <= also admits an empty last entry, which, like
    // any empty entry, means the current directory.
    while (at <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

void FreshDir(const fs::path& p) {
    fs::remove_all(p);
    fs::create_directories(p);
}

std::uint64_t SizeOf(const fs::path& p) {
    std::error_code ec;
    const auto s = fs::file_size(p, ec);
    return ec ? 0 : s;
}

bool ParseBenchOptions(int argc, char** argv, BenchOptions& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which becomes 1 run. A last --runs without
            // a value ends in the usage line.
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--keep") {
            options.keep = true;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--keep]\n", argv[0]);
            return false;
        }
    }
    return true;
}

}  // namespace morvik::bench
