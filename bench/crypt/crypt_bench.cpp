// Times vembra-cli encrypt and restore against cp of the same file and openssl's AES-128-CTR
// on it, interleaved over several rounds, and reports medians, ratios and the goals; then the
// peak memory of encrypt for a small and a large input, a round trip with compression, and
// (with --experiment) how buffer size and alignment change the cost of writing. First, in this
// process, the block transform's loops against memcpy.

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_files.h"
#include "block_loops.h"
#include "child_run.h"
#include "page_reporting.h"
#include "statistics.h"
#include "write_experiment.h"

namespace morvik::bench {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr double kGiB = 1 << 30;
constexpr const char* kPassword = "bench-pass";
// The goals: time against cp, and memory.
constexpr double kMaxRatioToCp = 1.3;
// On one processor, where the stream runs on the calling thread alone.
constexpr double kMaxOneCoreRatioToCp = 1.15;
// A small file, where the program's start and the stream's set-up weigh most.
constexpr std::uint64_t kSmallFileBytes = 1 << 20;
constexpr double kMaxSmallFileRatioToCp = 1.4;
constexpr long kMaxPeakRssKib = 16 * 1024;
// Two peaks count as "the same" within this much (KiB): the allocator's rounding.
constexpr long kSamePeakToleranceKib = 1024;

struct Options {
    std::string cli = VEMBRA_CLI_PATH;
    std::string dir;
    // Sizes of the two large inputs, smallest first: fixed costs show at the smaller one.
    std::vector<std::uint64_t> sizes = {256 * kMiB, 1024 * kMiB};
    // Every contender runs on all processors of the bench's own affinity mask, again on its
    // first two only (as `taskset -c 0,1` would), where the threads of the stream compete
    // for processors with each other, and on its first one, where the stream runs alone.
    bool all_cores = true;
    bool two_cores = true;
    bool one_core = true;
    std::uint64_t small_size = 64 * kMiB;
    int rounds = 9;
    bool compression = true;
    bool experiment = false;
    bool experiment_only = false;   // no contenders: only the experiment
    bool one_mib_only = false;      // only the 1 MiB file against cp
    bool block_loops_only = false;  // only the block loops, in this process
};

struct Samples {
    std::vector<double> wall;
    std::vector<double> user;
    std::vector<double> system;
    long peak_rss_kib = 0;

    void Add(const ChildCost& cost) {
        wall.push_back(cost.wall_seconds);
        user.push_back(cost.user_seconds);
        system.push_back(cost.system_seconds);
        peak_rss_kib = std::max(peak_rss_kib, cost.peak_rss_kib);
    }
};

class Bench {
  public:
    explicit Bench(Options options) : options_(std::move(options)) {}

    int Run() {
        if (!options_.one_mib_only && !options_.experiment_only) {
            MeasureBlockLoops(4 * options_.rounds);
            if (options_.block_loops_only) {
                return 0;
            }
        }
        MakeWorkDir();
        const std::uint64_t largest = options_.sizes.back();
        const std::uint64_t needed =
            options_.one_mib_only ? 64 * kMiB : 5 * largest + options_.small_size + 256 * kMiB;
        if (FreeBytes(work_) < needed) {
            std::fprintf(stderr, "crypt_bench: %s has %llu MiB free, %llu MiB are needed\n",
                         work_.c_str(), static_cast<unsigned long long>(FreeBytes(work_) / kMiB),
                         static_cast<unsigned long long>(needed / kMiB));
            return 1;
        }
        std::printf("vembra-cli: %s\nwork directory: %s\nprocessors: %d usable\n",
                    options_.cli.c_str(), work_.c_str(), CPU_COUNT(&all_processors_));
        if (const std::string reporting = PageReportingSettings(); !reporting.empty()) {
            std::printf("free page reporting: %s\n", reporting.c_str());
        }
        reported_at_start_ = ReportedKib();
        Register();

        if (options_.experiment_only) {
            MakeRandomFile(Path("random.bin"), largest, 1);
            RunWriteExperiment(work_, Path("random.bin"), largest, options_.rounds);
            return 0;
        }
        if (options_.one_mib_only) {
            SmallFile();
            return Summary();
        }
        for (const std::uint64_t size : options_.sizes) {
            size_ = size;
            std::printf("\nmaking the inputs (%llu MiB each)...\n",
                        static_cast<unsigned long long>(size / kMiB));
            MakeRandomFile(Path("random.bin"), size, 1);
            MakeTextFile(Path("text.txt"), size, 2);
            for (const int cores : {0, 2, 1}) {
                if (!(cores == 0   ? options_.all_cores
                      : cores == 2 ? options_.two_cores
                                   : options_.one_core)) {
                    continue;
                }
                const cpu_set_t processors =
                    cores == 0 ? all_processors_ : FirstOf(all_processors_, cores);
                if (::sched_setaffinity(0, sizeof(processors), &processors) != 0) {
                    throw std::runtime_error(std::string("sched_setaffinity: ") +
                                             std::strerror(errno));
                }
                for (const char* input : {"random.bin", "text.txt"}) {
                    CompareContenders(input,
                                      cores == 0   ? "all cores"
                                      : cores == 2 ? "2 cores"
                                                   : "1 core",
                                      cores == 1 ? kMaxOneCoreRatioToCp : kMaxRatioToCp);
                }
            }
            ::sched_setaffinity(0, sizeof(all_processors_), &all_processors_);
            if (size != largest) {
                Remove(Path("random.bin"));
                Remove(Path("text.txt"));
            }
        }
        SmallFile();
        MakeRandomFile(Path("small.bin"), options_.small_size, 3);
        PeakMemory();
        if (options_.compression) {
            for (const char* input : {"text.txt", "random.bin"}) {
                CompressedRoundTrip(input);
            }
        }
        if (options_.experiment) {
            RunWriteExperiment(work_, Path("random.bin"), largest, options_.rounds);
        }
        return Summary();
    }

    ~Bench() {
        if (!work_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(work_, ignored);
        }
    }

  private:
    // Prints every goal's line again and returns the exit status: 0 when all pass.
    int Summary() const {
        if (const std::optional<std::uint64_t> reported = ReportedKib();
            reported && reported_at_start_) {
            std::printf("\nmemory reported to the host during the run: %llu MiB\n",
                        static_cast<unsigned long long>((*reported - *reported_at_start_) / 1024));
        }
        std::printf("\nsummary of the goals:\n");
        bool all_pass = true;
        for (const auto& [line, pass] : goals_) {
            std::printf("  %s\n", line.c_str());
            all_pass = all_pass && pass;
        }
        std::printf("\n%s\n", all_pass ? "ALL GOALS PASS" : "SOME GOALS FAIL");
        return all_pass ? 0 : 1;
    }

    std::string Path(const std::string& name) const { return work_ + "/" + name; }

    static cpu_set_t OwnProcessors() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof(set), &set) != 0) {
            throw std::runtime_error(std::string("sched_getaffinity: ") + std::strerror(errno));
        }
        return set;
    }

    static cpu_set_t FirstOf(const cpu_set_t& all, int count) {
        cpu_set_t first;
        CPU_ZERO(&first);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &first);
                ++taken;
            }
        }
        return first;
    }

    void MakeWorkDir() {
        std::string pattern = options_.dir + "/morvik-crypt-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error(pattern + ": " + std::strerror(errno));
        }
        work_ = pattern;
        std::filesystem::create_directory(Path("out"));
        std::filesystem::create_directory(Path("r"));
        std::filesystem::create_directory(Path("an"));
        std::ofstream(Path("password")) << kPassword << '\n';
    }

    std::vector<std::string> Cli(std::initializer_list<std::string> args) const {
        std::vector<std::string> argv = {options_.cli, "--settings", Path("vembra.ini")};
        argv.insert(argv.end(), args);
        return argv;
    }

    // Runs one contender and checks that it succeeded; stderr goes to a file shown on failure.
    ChildCost Timed(const std::vector<std::string>& argv, bool with_password = false) const {
        const std::string log = Path("stderr.log");
        const ChildCost cost = RunChild(argv, with_password ? Path("password") : "", log);
        if (cost.exit_code != 0) {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            throw std::runtime_error(argv[0] + " " + (argv.size() > 3 ? argv[3] : "") +
                                     " failed with " + std::to_string(cost.exit_code) + ": " +
                                     text);
        }
        return cost;
    }

    static void Remove(const std::string& path) { std::filesystem::remove(path); }
    // Writes every dirty page out, so that each run starts with the same (clean) cache.
    static void Settle() { ::sync(); }

    void Register() const { Timed(Cli({"register"}), true); }

    // Every contender starts the same way: right after a file of the input's size was
    // removed and the cache written out. This machine hands freed memory back to its host,
    // and a writer that finds none freed just before it takes its page cache from memory the
    // host must give back first: when cp of the .AN ran straight after the encryption, with
    // nothing removed in between, it took 0.65 to 2.7 s per GiB against 0.3 for the others.
    // So the restores read a .AN made before the rounds, and each round's encryption is
    // removed like every other output.
    void CompareContenders(const std::string& input, const char* cores, double max_ratio) {
        const std::string in = Path(input);
        const std::string stem = std::filesystem::path(input).stem().string();
        const std::string encrypted = Path("out/" + stem + ".AN");
        const std::string kept = Path("an/" + stem + ".AN");
        const std::string restored = Path("r/" + input);
        ReadThrough(in);
        Timed(Cli({"encrypt", "--self", "--out-dir", Path("an"), in}));
        Settle();

        std::map<std::string, Samples> samples;
        for (int round = 0; round < options_.rounds; ++round) {
            samples["cp"].Add(Timed({"cp", in, Path("out/copy")}));
            Remove(Path("out/copy"));
            Settle();

            samples["encrypt"].Add(Timed(Cli({"encrypt", "--self", "--out-dir", Path("out"), in})));
            Remove(encrypted);
            Settle();

            samples["cp .AN"].Add(Timed({"cp", kept, Path("out/copy.AN")}));
            Remove(Path("out/copy.AN"));
            Settle();

            samples["restore"].Add(Timed(Cli({"restore", "--out-dir", Path("r"), kept}), true));
            if (round == 0 && !SameContent(in, restored)) {
                throw std::runtime_error(restored + " differs from " + in);
            }
            Remove(restored);
            Settle();

            samples["openssl"].Add(Timed({"openssl", "enc", "-aes-128-ctr", "-pbkdf2", "-pass",
                                          std::string("pass:") + kPassword, "-in", in, "-out",
                                          Path("out/openssl.enc")}));
            Remove(Path("out/openssl.enc"));
            Settle();
        }
        Remove(kept);
        Settle();
        // Against the small input's peak, measured with the same processors.
        if (std::string(cores) == PeakSetting()) {
            encrypt_peak_rss_kib_ =
                std::max(encrypt_peak_rss_kib_, samples["encrypt"].peak_rss_kib);
        }

        const double gib = static_cast<double>(size_) / kGiB;
        const double cp = Median(samples["cp"].wall);
        const double cp_an = Median(samples["cp .AN"].wall);
        const double openssl = Median(samples["openssl"].wall);
        const std::string what = input + " " + std::to_string(size_ / kMiB) + " MiB, " + cores;
        std::printf("\n%s, %d interleaved rounds, medians (restored file identical: yes)\n",
                    what.c_str(), options_.rounds);
        std::printf("  %-36s %8s %12s %12s %8s %11s\n", "contender", "wall s", "user s/GiB",
                    "sys s/GiB", "vs cp", "vs openssl");
        const std::pair<const char*, const char*> rows[] = {
            {"cp", "cp"},
            {"encrypt", "vembra-cli encrypt --self"},
            {"cp .AN", "cp of the .AN"},
            {"restore", "vembra-cli restore"},
            {"openssl", "openssl enc -aes-128-ctr -pbkdf2"},
        };
        for (const auto& [key, label] : rows) {
            const Samples& s = samples[key];
            const double wall = Median(s.wall);
            const double reference = std::string(key) == "restore" ? cp_an : cp;
            std::printf("  %-36s %8.3f %12.3f %12.3f %8.2f %11.2f\n", label, wall,
                        Median(s.user) / gib, Median(s.system) / gib, wall / reference,
                        wall / openssl);
        }
        const double encrypt = Median(samples["encrypt"].wall);
        const double restore = Median(samples["restore"].wall);
        char goal[64];
        std::snprintf(goal, sizeof goal, "encrypt wall <= %.2f x cp", max_ratio);
        Goal(what, goal, encrypt / cp, encrypt <= max_ratio * cp);
        std::snprintf(goal, sizeof goal, "restore wall <= %.2f x cp of the .AN", max_ratio);
        Goal(what, goal, restore / cp_an, restore <= max_ratio * cp_an);
        Goal(what, "encrypt faster than openssl", encrypt / openssl, encrypt < openssl);
        Goal(what, "restore faster than openssl", restore / openssl, restore < openssl);
    }

    // Prints one goal's line and keeps it for the summary.
    void Goal(const std::string& where, const char* what, double ratio, bool pass) {
        char line[160];
        std::snprintf(line, sizeof(line), "goal: %-40s ratio %5.2f  %s", what, ratio,
                      pass ? "PASS" : "FAIL");
        std::printf("  %s\n", line);
        goals_.emplace_back(where + ": " + line, pass);
    }

    // A 1 MiB file on all processors, cp and encrypt taking turns: four times the rounds, as
    // each run is short.
    void SmallFile() {
        const std::string in = Path("one-mib.bin");
        MakeRandomFile(in, kSmallFileBytes, 4);
        ReadThrough(in);
        Settle();
        Samples cp, encrypt;
        for (int round = 0; round < 4 * options_.rounds; ++round) {
            cp.Add(Timed({"cp", in, Path("out/copy")}));
            Remove(Path("out/copy"));
            Settle();
            encrypt.Add(Timed(Cli({"encrypt", "--self", "--out-dir", Path("out"), in})));
            Remove(Path("out/one-mib.AN"));
            Settle();
        }
        Remove(in);
        const double c = Median(cp.wall);
        const double e = Median(encrypt.wall);
        std::printf("\none-mib.bin 1 MiB, all cores, %d interleaved rounds, medians\n",
                    4 * options_.rounds);
        std::printf("  %-36s %8.4f\n  %-36s %8.4f %8.2f x cp\n", "cp", c,
                    "vembra-cli encrypt --self", e, e / c);
        Goal("one-mib.bin 1 MiB, all cores", "encrypt wall <= 1.4 x cp", e / c,
             e <= kMaxSmallFileRatioToCp * c);
    }

    // The processors with which the two peaks are compared: all, unless the run leaves them out.
    const char* PeakSetting() const {
        return options_.all_cores ? "all cores" : options_.two_cores ? "2 cores" : "1 core";
    }

    void PeakMemory() {
        const cpu_set_t processors = options_.all_cores
                                         ? all_processors_
                                         : FirstOf(all_processors_, options_.two_cores ? 2 : 1);
        ::sched_setaffinity(0, sizeof(processors), &processors);
        Samples small;
        for (int round = 0; round < 3; ++round) {
            small.Add(
                Timed(Cli({"encrypt", "--self", "--out-dir", Path("out"), Path("small.bin")})));
            Remove(Path("out/small.AN"));
        }
        ::sched_setaffinity(0, sizeof(all_processors_), &all_processors_);
        const long big = encrypt_peak_rss_kib_;
        std::printf(
            "\npeak RSS of vembra-cli encrypt: %llu MiB input %.1f MiB, %llu MiB input "
            "%.1f MiB\n",
            static_cast<unsigned long long>(options_.small_size / kMiB),
            static_cast<double>(small.peak_rss_kib) / 1024,
            static_cast<unsigned long long>(options_.sizes.back() / kMiB),
            static_cast<double>(big) / 1024);
        Goal("memory", "peak RSS the same for both sizes",
             static_cast<double>(big) / static_cast<double>(small.peak_rss_kib),
             std::labs(big - small.peak_rss_kib) <= kSamePeakToleranceKib);
        Goal("memory", "peak RSS under 16 MiB", static_cast<double>(big) / kMaxPeakRssKib,
             big < kMaxPeakRssKib && small.peak_rss_kib < kMaxPeakRssKib);
    }

    // One round trip through --compress and --extract: its cost and that the bytes come back.
    void CompressedRoundTrip(const std::string& input) {
        const std::string in = Path(input);
        const std::string stem = std::filesystem::path(input).stem().string();
        const std::string encrypted = Path("out/" + stem + ".AN");
        const std::string restored = Path("r/" + input);
        ReadThrough(in);
        Settle();
        const ChildCost encrypt =
            Timed(Cli({"encrypt", "--self", "--compress", "--out-dir", Path("out"), in}));
        Settle();
        const ChildCost restore =
            Timed(Cli({"restore", "--extract", "--out-dir", Path("r"), encrypted}), true);
        const bool same = SameContent(in, restored);
        const double gib = static_cast<double>(size_) / kGiB;
        std::printf("\n%s with compression: .AN is %.1f %% of the input\n", input.c_str(),
                    100.0 * static_cast<double>(FileSize(encrypted)) / static_cast<double>(size_));
        std::printf("  %-36s %8.3f s  user %7.3f s/GiB  peak RSS %.1f MiB\n",
                    "vembra-cli encrypt --compress", encrypt.wall_seconds,
                    encrypt.user_seconds / gib, static_cast<double>(encrypt.peak_rss_kib) / 1024);
        std::printf("  %-36s %8.3f s  user %7.3f s/GiB  peak RSS %.1f MiB\n",
                    "vembra-cli restore --extract", restore.wall_seconds,
                    restore.user_seconds / gib, static_cast<double>(restore.peak_rss_kib) / 1024);
        std::printf("  round trip identical: %s\n", same ? "yes" : "NO");
        Remove(restored);
        Remove(encrypted);
        Settle();
        Goal(input + " compressed", "round trip identical", same ? 1.0 : 0.0, same);
    }

    Options options_;
    std::string work_;
    cpu_set_t all_processors_ = OwnProcessors();
    std::optional<std::uint64_t> reported_at_start_;
    std::uint64_t size_ = 0;  // of the large inputs being measured
    long encrypt_peak_rss_kib_ = 0;
    std::vector<std::pair<std::string, bool>> goals_;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: crypt_bench [--cli PATH] [--dir DIR] [--size-mib N[,N...]] [--small-mib N]\n"
        "                   [--cores all|2|1|both|every] [--rounds N] [--no-compression]\n"
        "                   [--experiment | --experiment-only | --one-mib-only |\n"
        "                    --block-loops-only]\n");
}

}  // namespace
}  // namespace morvik::bench

int main(int argc, char** argv) {
    using namespace morvik::bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
    Options options;
    options.dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--cli" && has_value) {
            options.cli = argv[++i];
        } else if (arg == "--dir" && has_value) {
            options.dir = argv[++i];
        } else if (arg == "--size-mib" && has_value) {
            options.sizes.clear();
            std::string list = argv[++i];
            for (std::size_t start = 0; start < list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.sizes.push_back(std::stoull(list.substr(start, comma - start)) * kMiB);
                start = comma + 1;
            }
            std::sort(options.sizes.begin(), options.sizes.end());
            options.sizes.erase(std::unique(options.sizes.begin(), options.sizes.end()),
                                options.sizes.end());
            if (options.sizes.empty()) {
                Usage();
                return 2;
            }
        } else if (arg == "--cores" && has_value) {
            const std::string cores = argv[++i];
            if (cores != "all" && cores != "2" && cores != "1" && cores != "both" &&
                cores != "every") {
                Usage();
                return 2;
            }
            options.all_cores = cores == "all" || cores == "both" || cores == "every";
            options.two_cores = cores == "2" || cores == "both" || cores == "every";
            options.one_core = cores == "1" || cores == "every";
        } else if (arg == "--small-mib" && has_value) {
            options.small_size = std::stoull(argv[++i]) * kMiB;
        } else if (arg == "--rounds" && has_value) {
            options.rounds = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--no-compression") {
            options.compression = false;
        } else if (arg == "--experiment") {
            options.experiment = true;
        } else if (arg == "--experiment-only") {
            options.experiment_only = true;
        } else if (arg == "--one-mib-only") {
            options.one_mib_only = true;
        } else if (arg == "--block-loops-only") {
            options.block_loops_only = true;
        } else {
            Usage();
            return 2;
        }
    }
    try {
        return Bench(options).Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crypt_bench: %s\n", error.what());
        return 1;
    }
}
