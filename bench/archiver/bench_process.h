#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What the archiver benchmarks share: running a program as a child, timed by wall clock and
// measured by its peak resident set, and taking the best of several runs in turns.
namespace morvik::bench {

struct Run {
    bool ok = false;  // started, and exited with status 0
    double seconds = 0;
    double peak_mib = 0;
};

// Runs argv without a shell, in cwd (or the current directory when empty); stdin comes from
// in_path (or /dev/null), stdout goes to out_path (or /dev/null), stderr to /dev/null.
Run RunOnce(const std::vector<std::string>& argv, const std::string& cwd,
            const std::string& out_path, const std::string& in_path = "");

// One program to time: how to run it, and how to reset its output before each run.
struct Job {
    std::vector<std::string> argv;
    std::string cwd;
    std::string out_path;
    std::function<void()> prepare;
};

// Best of `runs` for each job. The jobs take turns, run by run, so that a passing change in
// the machine's load does not fall on one program only. A job that fails once keeps that run.
std::vector<Run> BestInTurns(int runs, const std::vector<Job>& jobs);

// Byte-for-byte comparison of two files, through small buffers.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b);

// argv run on one processor: the first of this process's affinity mask, through taskset.
std::vector<std::string> OnOneCore(const std::vector<std::string>& argv);

// True when PATH holds an executable of this name.
bool HasTool(const std::string& name);

// Removes the directory with everything in it and makes it again, empty.
void FreshDir(const std::filesystem::path& p);

std::uint64_t SizeOf(const std::filesystem::path& p);

// The options both archiver benchmarks take: --runs N (at least 1) and --keep. false, after
// the usage line on standard error, for anything else.
struct BenchOptions {
    int runs = 3;
    bool keep = false;
};
bool ParseBenchOptions(int argc, char** argv, BenchOptions& options);

}  // namespace morvik::bench
