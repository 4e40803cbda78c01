// Compares our LHA archiver with jlha (-lh5-), gzip -6, lhasa, bsdtar and 7z on a corpus it
// builds at run time, and prints sizes, throughput, ratios and peak memory side by side,
// with PASS or FAIL for each goal. Every program, ours included, runs as its own process,
// timed by wall clock and measured by its peak resident set (getrusage of the child).
//
//   lha_benchmark [--runs N] [--keep]
//   lha_benchmark --peak-of PROGRAM ARGS...   (internal: prints PROGRAM's peak memory)
//
// Each timing is the best of N runs (default 3). The corpus goes into a temporary directory
// that is removed at the end unless --keep is given.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

namespace fs = std::filesystem;
using morvik::bench::BestInTurns;
using morvik::bench::FreshDir;
using morvik::bench::HasTool;
using morvik::bench::OnOneCore;
using morvik::bench::Run;
using morvik::bench::RunOnce;
using morvik::bench::SameContent;
using morvik::bench::SizeOf;

constexpr std::uint64_t kMiB = 1u << 20;
// Corpus classes (bytes): about 100 MiB in all.
constexpr std::uint64_t kTextBytes = 40 * kMiB;
constexpr std::uint64_t kBinaryBytes = 40 * kMiB;
constexpr std::uint64_t kRandomBytes = 20 * kMiB;
// Incompressible data (a photo, a video) added on one processor, against gzip -6 on one.
constexpr std::uint64_t kOneCoreRandomBytes = 40 * kMiB;
// Our seconds divided by those of gzip, so lower is better.
constexpr double kMaxOneCoreRandomRatio = 0.5;
constexpr double kMaxStoredExtractRatio = 1.2;  // -lh0- extraction against bsdtar -xf
// Files for the memory check: peak memory must not grow with the file.
constexpr std::uint64_t kMemorySmall = 8 * kMiB;
constexpr std::uint64_t kMemoryLarge = 96 * kMiB;
// Upper bound for the highest of the four peaks: add and extract, each with the small and the
// large file.
constexpr double kMemoryLimitMiB = 64.0;
constexpr double kMemoryGrowthMiB = 4.0;  // allowed difference between the two sizes

// Takes the absence of a NUL byte as the sign of text. Only the start of the file is passed in, so
// a NUL further on goes unnoticed.
bool LooksLikeText(const std::vector<char>& head) {
    return std::find(head.begin(), head.end(), '\0') == head.end();
}

// Appends files from the roots, in sorted order, that pass `accept`, until `limit` bytes.
void Collect(const std::vector<std::string>& roots, std::uint64_t limit, std::ofstream& out,
             bool (*accept)(const fs::path&, const std::vector<char>&)) {
    std::vector<fs::path> paths;
    for (const std::string& root : roots) {
        // With an error code the walk does not throw: a root that cannot be opened gives the end
        // iterator at once and adds no paths.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(
                 root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) {
                break;
            }
            // is_regular_file follows links, so without the second test a link to a file would
            // bring the same content in again.
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
                paths.push_back(it->path());
            }
        }
    }
    // Directory order is unspecified; sorting makes the same installed files give the same corpus
    // each time.
    std::sort(paths.begin(), paths.end());
    // Counts over all files together. When the roots hold less than limit, the output is just
    // shorter, which is why main takes the class size from the finished file.
    std::uint64_t written = 0;
    std::vector<char> buffer(kMiB);
    for (const fs::path& p : paths) {
        std::ifstream in(p, std::ios::binary);
        in.read(buffer.data(), 4096);
        std::vector<char> head(buffer.data(), buffer.data() + in.gcount());
        // An empty head means an empty file or one that could not be opened.
        if (head.empty() || !accept(p, head)) {
            continue;
        }
        // Reading the head of a file shorter than 4096 bytes sets the end and fail flags. Unless
        // they are cleared, the seek fails and the copy loop below never starts.
        in.clear();
        in.seekg(0);
        while (written < limit && in) {
            // The last file is cut where needed, so the output never passes limit.
            in.read(buffer.data(), static_cast<std::streamsize>(
                                       std::min<std::uint64_t>(buffer.size(), limit - written)));
            out.write(buffer.data(), in.gcount());
            written += static_cast<std::uint64_t>(in.gcount());
        }
        if (written >= limit) {
            return;
        }
    }
}

bool AcceptText(const fs::path& p, const std::vector<char>& head) {
    // The NUL test alone would let in a compressed file whose first 4096 bytes happen to hold no
    // zero byte, so these are refused by extension first.
    const std::string ext = p.extension().string();
    return ext != ".gz" && ext != ".xz" && ext != ".bz2" && ext != ".zst" && LooksLikeText(head);
}

bool AcceptElf(const fs::path&, const std::vector<char>& head) {
    // The size test keeps memcmp inside a head of fewer than four bytes. The literal is split
    // because E is a hexadecimal digit and would otherwise be read as part of the \x escape.
    return head.size() >= 4 && std::memcmp(head.data(),
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
}

void WriteRandom(const fs::path& path, std::uint64_t n) {
    // The fixed seed gives the same bytes in every run of the benchmark, so sizes and times can be
    // compared between runs. It also makes a shorter file the beginning of a longer one.
    std::mt19937_64 rng(20261220);
    std::ofstream out(path, std::ios::binary);
    // 131072 words of 8 bytes make one block of 1 MiB.
    std::vector<std::uint64_t> block(kMiB / 8);
    for (std::uint64_t done = 0; done < n; done += kMiB) {
        for (auto& x : block) {
            x = rng();
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(std::min<std::uint64_t>(kMiB, n - done)));
    }
}

// Repeats the source file up to n bytes, through a small buffer: the benchmark itself must
// stay small, because a child's peak memory includes what it inherited before exec.
void Tile(const fs::path& source, const fs::path& path, std::uint64_t n) {
    std::vector<char> buffer(kMiB);
    std::ofstream out(path, std::ios::binary);
    std::uint64_t done = 0;
    // Each pass reopens the source and copies it from the start. From a 40 MiB source, 96 MiB
    // takes two whole copies and the first 16 MiB of a third. The source must not be empty, since
    // only bytes read bring done closer to n.
    while (done < n) {
        std::ifstream in(source, std::ios::binary);
        while (done < n && in) {
            in.read(buffer.data(),
                    static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), n - done)));
            out.write(buffer.data(), in.gcount());
            done += static_cast<std::uint64_t>(in.gcount());
        }
    }
}

// Uses decimal megabytes, unlike the MiB of the corpus sizes: 40 MiB in one second is 41.9 MB/s. A
// time of 0, as left by a program that could not be started, gives 0 instead of a division by
// zero.
double MBps(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

// Sizes and best times for one corpus file. The _x times are the seconds that four programs take
// to extract the same archive, the one our tool made.
struct ClassResult {
    std::string name;
    std::uint64_t bytes = 0;
    std::uint64_t ours = 0, jlha = 0, gzip = 0;       // compressed sizes
    double ours_add = 0, jlha_add = 0, gzip_add = 0;  // seconds
    double ours_x = 0, lhasa_x = 0, bsdtar_x = 0, sevenzip_x = 0;
    bool all_ok = true;
};

// Raised by each failed verdict and read once, at the end of main, to choose the exit status.
int failures = 0;

void Verdict(bool pass, const std::string& goal) {
    std::printf("  %s  %s\n", pass ? "PASS" : "FAIL", goal.c_str());
    if (!pass) {
        ++failures;
    }
}

// A child's peak resident set includes the memory of the process it was spawned from (up to
// exec). To measure our calls alone, they are started from a fresh, small copy of this
// program, which reports the figure: "--peak-of PROGRAM ARGS...".
int PeakOf(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // The measured program's own output goes to /dev/null, so the figure printed below is all that
    // the calling process finds in its report file.
    const Run r = RunOnce(args, "", "");
    std::printf("%.1f\n", r.peak_mib);
    return r.ok ? 0 : 1;
}

// Peak memory (MiB) of one call of our tool, or a negative value when it failed.
double PeakMemory(const std::string& self, const std::vector<std::string>& call,
                  const fs::path& report) {
    // Three processes are in play: this one starts a copy of itself, which starts the tool and
    // measures it. The copy exits with 1 when the tool fails, so its status covers both.
    std::vector<std::string> argv = {self, "--peak-of"};
    argv.insert(argv.end(), call.begin(), call.end());
    if (!RunOnce(argv, "", report.string()).ok) {
        return -1;
    }
    std::ifstream in(report);
    double mib = -1;
    in >> mib;
    return mib;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the options are parsed, because the arguments that follow belong to the other
    // program and would be refused as unknown. Skipping two entries leaves PROGRAM first in the
    // array.
    if (argc >= 3 && std::string(argv[1]) == "--peak-of") {
        return PeakOf(argc - 2, argv + 2);
    }
    morvik::bench::BenchOptions options;
    if (!morvik::bench::ParseBenchOptions(argc, argv, options)) {
        return 2;
    }
    const int runs = options.runs;
    const bool keep = options.keep;
    // The real path of this executable, not argv[0], which may be relative or a bare name. The
    // tool under test is expected in the same directory.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string ours_tool = (self.parent_path() / "lha_bench_tool").string();
    // Checked before the corpus is built, so that a missing program ends the benchmark at once.
    // Status 2 marks a setup problem, as opposed to 1 for a missed goal.
    for (const char* tool : {"jlha", "gzip", "lhasa", "bsdtar", "7z", "taskset"}) {
        if (!HasTool(tool)) {
            std::fprintf(stderr, "missing tool: %s (scripts/install-deps.sh installs it)\n", tool);
            return 2;
        }
    }

    std::string pattern = (fs::temp_directory_path() / "lha-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real directory name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    std::printf("Building the corpus in %s ...\n", work.c_str());
    {
        // Both streams live only in this block: closing them at its end flushes the corpus files
        // before anything measures or reads them.
        std::ofstream text(work / "text.txt", std::ios::binary);
        Collect({"/usr/share/doc", "/usr/include"}, kTextBytes, text, AcceptText);
        std::ofstream binary(work / "binary.bin", std::ios::binary);
        Collect({"/usr/lib"}, kBinaryBytes, binary, AcceptElf);
    }
    WriteRandom(work / "random.bin", kRandomBytes);

    std::vector<ClassResult> results;
    // The order matters: the goals below use results[0] as the text class and results[2] as the
    // random one.
    for (const char* file : {"text.txt", "binary.bin", "random.bin"}) {
        ClassResult c;
        c.name = file;
        c.bytes = SizeOf(work / file);
        const fs::path ours = work / "ours.lzh", jl = work / "jlha.lzh", gz = work / "out.gz";
        const fs::path out = work / "out";
        // Results come back in the order of the jobs. The two archives are removed before each
        // run, so that no round finds the archive of the round before. gzip needs no such step,
        // because its output file is truncated when the child starts. The input is named relative
        // to the work directory, where all three run.
        const std::vector<Run> add = BestInTurns(
            runs,
            {{{ours_tool, "a", ours.string(), file}, work.string(), "", [&] { fs::remove(ours); }},
             {{"jlha", "a2o5", jl.string(), file}, work.string(), "", [&] { fs::remove(jl); }},
             {{"gzip", "-6", "-c", file}, work.string(), gz.string(), {}}});
        const Run& a = add[0];
        const Run& j = add[1];
        const Run& g = add[2];
        // Gives each extraction an empty directory, so that no program meets files left by the one
        // before. It also has to exist before the spawn, since lhasa is started inside it.
        const auto fresh = [&] { FreshDir(out); };
        // All four read the archive our tool made, so this shows as well whether other programs
        // accept it, judged by their exit status.
        const std::vector<Run> x = BestInTurns(
            runs, {{{ours_tool, "e", ours.string(), out.string()}, "", "", fresh},
                   {{"bsdtar", "-xf", ours.string(), "-C", out.string()}, "", "", fresh},
                   {{"lhasa", "x", ours.string()}, out.string(), "", fresh},
                   {{"7z", "x", "-y", "-o" + out.string(), ours.string()}, "", "", fresh}});
        const Run& xo = x[0];
        const Run& xb = x[1];
        const Run& xl = x[2];
        const Run& x7 = x[3];
        // The last run was 7z's: check ours once more, byte for byte.
        fresh();
        // Content is compared only when the extraction succeeded, and only for our tool; the
        // others are held to their exit status.
        const bool same = RunOnce({ours_tool, "e", ours.string(), out.string()}, "", "").ok &&
                          SameContent(out / file, work / file);
        c.all_ok = a.ok && j.ok && g.ok && xo.ok && same && xl.ok && xb.ok && x7.ok;
        // The archives of the last round are still in place, since they are removed before a run
        // and not after it. A missing one counts as 0 bytes.
        c.ours = SizeOf(ours);
        c.jlha = SizeOf(jl);
        c.gzip = SizeOf(gz);
        c.ours_add = a.seconds;
        c.jlha_add = j.seconds;
        c.gzip_add = g.seconds;
        c.ours_x = xo.seconds;
        c.lhasa_x = xl.seconds;
        c.bsdtar_x = xb.seconds;
        c.sevenzip_x = x7.seconds;
        fs::remove_all(out);
        results.push_back(c);
        if (!c.all_ok) {
            std::printf("a run failed on %s\n", file);
        }
    }

    std::printf("\nCompressed size (bytes; ratio to jlha -lh5-)\n");
    std::printf("%-11s %11s %11s %8s %11s %11s\n", "class", "original", "ours", "/jlha",
                "jlha a2o5", "gzip -6");
    // A jlha size of 0 prints a ratio of 0 instead of dividing by it. Below 1 our archive is the
    // smaller one.
    for (const auto& c : results) {
        std::printf(
            "%-11s %11llu %11llu %8.4f %11llu %11llu\n", c.name.c_str(),
            static_cast<unsigned long long>(c.bytes), static_cast<unsigned long long>(c.ours),
            c.jlha ? static_cast<double>(c.ours) / static_cast<double>(c.jlha) : 0.0,
            static_cast<unsigned long long>(c.jlha), static_cast<unsigned long long>(c.gzip));
    }
    std::printf("\nCompression throughput (MB/s of input; best of %d)\n", runs);
    std::printf("%-11s %9s %9s %8s %9s\n", "class", "ours", "jlha", "ratio", "gzip -6");
    // The "all" rows divide total bytes by total seconds, so slow classes weigh more than in a
    // mean of the rates: 40 MB in 1 s and 20 MB in 4 s give 12 MB/s, not 22.5.
    std::uint64_t total = 0;
    double ours_add = 0, jlha_add = 0, ours_x = 0, bsdtar_x = 0, lhasa_x = 0, sevenzip_x = 0;
    for (const auto& c : results) {
        // The time of jlha over ours, so 2.00x means that ours took half as long.
        std::printf("%-11s %9.1f %9.1f %7.2fx %9.1f\n", c.name.c_str(), MBps(c.bytes, c.ours_add),
                    MBps(c.bytes, c.jlha_add), c.jlha_add / c.ours_add, MBps(c.bytes, c.gzip_add));
        total += c.bytes;
        ours_add += c.ours_add;
        jlha_add += c.jlha_add;
        ours_x += c.ours_x;
        bsdtar_x += c.bsdtar_x;
        lhasa_x += c.lhasa_x;
        sevenzip_x += c.sevenzip_x;
    }
    std::printf("%-11s %9.1f %9.1f %7.2fx\n", "all", MBps(total, ours_add), MBps(total, jlha_add),
                jlha_add / ours_add);
    std::printf("\nExtraction throughput of our archives (MB/s of output; best of %d)\n", runs);
    std::printf("%-11s %9s %9s %8s %9s %9s\n", "class", "ours", "bsdtar", "ratio", "lhasa x",
                "7z x");
    for (const auto& c : results) {
        std::printf("%-11s %9.1f %9.1f %7.2fx %9.1f %9.1f\n", c.name.c_str(),
                    MBps(c.bytes, c.ours_x), MBps(c.bytes, c.bsdtar_x), c.bsdtar_x / c.ours_x,
                    MBps(c.bytes, c.lhasa_x), MBps(c.bytes, c.sevenzip_x));
    }
    std::printf("%-11s %9.1f %9.1f %7.2fx %9.1f %9.1f\n", "all", MBps(total, ours_x),
                MBps(total, bsdtar_x), bsdtar_x / ours_x, MBps(total, lhasa_x),
                MBps(total, sevenzip_x));

    // Incompressible data on one processor: our add against gzip -6.
    WriteRandom(work / "random40.bin", kOneCoreRandomBytes);
    const fs::path one_lzh = work / "one.lzh", one_gz = work / "one.gz";
    // Both programs are pinned to the same processor, so work spread over several threads gains
    // neither of them an advantage.
    const std::vector<Run> one = BestInTurns(
        runs,
        {{OnOneCore({ours_tool, "a", one_lzh.string(), "random40.bin"}), work.string(), "",
          [&] { fs::remove(one_lzh); }},
         {OnOneCore({"gzip", "-6", "-c", "random40.bin"}), work.string(), one_gz.string(), {}}});
    const bool one_ok = one[0].ok && one[1].ok;
    // Our time is on top here, the reverse of the throughput tables: below 1 means ours is faster.
    const double one_ratio = one[0].seconds / one[1].seconds;
    std::printf("\n40 MiB of random bytes on one processor (seconds, best of %d)\n", runs);
    std::printf("%-11s %9s %9s %8s\n", "", "ours", "gzip -6", "ratio");
    std::printf("%-11s %9.3f %9.3f %7.2fx\n", "add", one[0].seconds, one[1].seconds, one_ratio);
    // These extraction times come from the loop over the classes, so unlike the add times above
    // they were not pinned to one processor.
    const ClassResult& stored = results[2];
    std::printf("%-11s %9.3f %9.3f %7.2fx  (-lh0-, %s against bsdtar -xf)\n", "extract",
                stored.ours_x, stored.bsdtar_x, stored.ours_x / stored.bsdtar_x,
                stored.name.c_str());
    fs::remove(work / "random40.bin");

    // Peak memory for a small and a large file of the same kind of content.
    Tile(work / "text.txt", work / "small.txt", kMemorySmall);
    // Both files repeat the same text from its start, so the peaks should differ only by what
    // depends on length.
    Tile(work / "text.txt", work / "large.txt", kMemoryLarge);
    double add_peak[2] = {0, 0}, extract_peak[2] = {0, 0};
    bool memory_ok = true;
    const char* memory_files[2] = {"small.txt", "large.txt"};
    for (int i = 0; i < 2; ++i) {
        const fs::path archive = work / "mem.lzh";
        // Without this the second pass would find the small file's archive under the same name.
        fs::remove(archive);
        // The paths are absolute because the tool runs in the current directory here, not in the
        // work directory. The extraction below needs the archive that this call leaves behind.
        add_peak[i] = PeakMemory(
            self.string(), {ours_tool, "a", archive.string(), (work / memory_files[i]).string()},
            work / "peak.txt");
        FreshDir(work / "out");
        extract_peak[i] =
            PeakMemory(self.string(), {ours_tool, "e", archive.string(), (work / "out").string()},
                       work / "peak.txt");
        // A failed call gives -1, which would slip under the memory limit below; this test turns
        // it into a failure of the first goal.
        memory_ok = memory_ok && add_peak[i] > 0 && extract_peak[i] > 0;
    }
    std::printf("\nPeak resident memory (MiB)\n");
    std::printf("%-9s %12s %12s\n", "call", "8 MiB file", "96 MiB file");
    std::printf("%-9s %12.1f %12.1f\n", "add", add_peak[0], add_peak[1]);
    std::printf("%-9s %12.1f %12.1f\n", "extract", extract_peak[0], extract_peak[1]);

    std::printf("\nGoals\n");
    bool ok_runs = memory_ok;
    for (const auto& c : results) {
        ok_runs = ok_runs && c.all_ok;
    }
    Verdict(ok_runs, "every run succeeded and our extraction reproduced each file exactly");
    for (const auto& c : results) {
        Verdict(c.ours <= c.jlha, c.name + ": our -lh5- output is no larger than jlha's");
    }
    // With 10,000,000 bytes from jlha, ours may take 9,800,000 at most.
    Verdict(results[0].ours <= 0.98 * static_cast<double>(results[0].jlha),
            "text: our output is at least 2 % smaller than jlha's");
    // Both sums cover the same bytes, so comparing seconds compares throughput: against 9 s for
    // jlha, ours may take 3 s.
    Verdict(jlha_add >= 3.0 * ours_add, "compression throughput at least 3x jlha's");
    // If bsdtar takes 1.8 s in all, ours may take up to 2.0 s.
    Verdict(bsdtar_x >= 0.9 * ours_x, "extraction throughput at least 0.9x bsdtar -xf's");
    Verdict(lhasa_x >= ours_x && sevenzip_x >= ours_x, "extraction faster than lhasa x and 7z x");
    // The ratio counts only when both programs succeeded, since the time of a failed run says
    // nothing.
    Verdict(one_ok && one_ratio <= kMaxOneCoreRandomRatio,
            "40 MiB random, one processor: add in at most 0.5x the time of gzip -6");
    Verdict(stored.ours_x <= kMaxStoredExtractRatio * stored.bsdtar_x,
            "-lh0- extraction in at most 1.2x the time of bsdtar -xf");
    const double peak = std::max({add_peak[0], add_peak[1], extract_peak[0], extract_peak[1]});
    Verdict(peak < kMemoryLimitMiB, "peak memory of add and extract under 64 MiB");
    // The difference counts in both directions: peaks of 12.0 and 15.5 MiB pass, 12.0 and 17.0 do
    // not.
    Verdict(std::abs(add_peak[1] - add_peak[0]) <= kMemoryGrowthMiB &&
                std::abs(extract_peak[1] - extract_peak[0]) <= kMemoryGrowthMiB,
            "peak memory independent of the file's size (within 4 MiB)");

    // Takes the corpus, the archives and the peak report with it; --keep leaves them for
    // inspection.
    if (!keep) {
        fs::remove_all(work);
    }
    return failures == 0 ? 0 : 1;
}
