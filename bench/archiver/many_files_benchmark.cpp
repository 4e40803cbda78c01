// Packs and unpacks many small files: 1,000 to 10,000 text files of 0.1 to 3 KB, packed into
// one archive through our archiver's calls (one AddFile per file, as `vembra-cli encrypt
// --self --compress-all` makes its archive) and end to end with vembra-cli, against
// `tar -czf`; unpacked through our ExtractAll against `bsdtar -xf`. Prints the times, the
// ratios, the time per file at 4,000 against 1,000 (linear means about equal), and PASS or
// FAIL per goal. Every program runs as its own process, timed by wall clock.
//
//   lha_many_files_benchmark [--runs N] [--keep]
//
// Each timing is the best of N runs (default 3). The files go into a temporary directory that
// is removed at the end unless --keep is given.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// main looks rows up by count and dereferences the match unchecked, so kSmallCount, kLargeCount
// and both kAllCoresCounts values have to stay in this list.
constexpr std::size_t kCounts[] = {1000, 2000, 4000, 10000};   // files per run
constexpr std::size_t kSmallCount = 1000, kLargeCount = 4000;  // for the time per file
constexpr std::size_t kAllCoresCounts[] = {2000, 10000};       // for vembra-cli on all cores
constexpr std::size_t kMinFileBytes = 100;
constexpr std::size_t kMaxFileBytes = 3000;
constexpr std::uint64_t kPoolBytes = 16u << 20;  // text the files are cut from
// Goals, as ratios of times.
constexpr double kMaxPackRatio = 5.0;      // ours against tar -czf, 1,000 files
// At 1.2, 1,000 files in 0.10 s (100 us each) allow 4,000 files up to 0.48 s (120 us each); a cost
// that grew with the square of the count would show as 4x.
constexpr double kMaxPerFileGrowth = 1.2;  // time per file at 4,000 against 1,000
constexpr double kMaxExtractRatio = 2.0;   // ours against bsdtar -xf
// vembra-cli --compress-all on all processors, against tar -czf and against itself on one.
constexpr double kMaxAllCoresPackRatio = 1.0;
// Asks for a speed-up of about 2.9, more than ideal scaling on two processors would give (0.5).
constexpr double kMaxAllCoresToOneCore = 0.35;
constexpr char kPassword[] = "bench-password\n";

int failures = 0;

void Verdict(bool pass, const std::string& goal) {
    std::printf("  %s  %s\n", pass ? "PASS" : "FAIL", goal.c_str());
    if (!pass) {
        ++failures;
    }
}

// A NUL byte marks content as binary. An empty string passes, which is why TextPool tests for
// emptiness itself.
bool LooksLikeText(const std::string& head) {
    return head.find('\0') == std::string::npos;
}

// Text from /usr/include and /usr/share/doc, sorted by path, up to kPoolBytes.
std::string TextPool() {
    std::vector<fs::path> paths;
    for (const char* root : {"/usr/include", "/usr/share/doc"}) {
        std::error_code ec;
        // With an error code passed in, a root that is missing or can't be opened gives the end
        // iterator instead of an exception, so it just adds no paths.
        for (auto it = fs::recursive_directory_iterator(
                 root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) {
                break;
            }
            // is_regular_file follows links, so the second test is what keeps a link to a file
            // from adding the same text twice.
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
                const std::string ext = it->path().extension().string();
                if (ext != ".gz" && ext != ".xz" && ext != ".bz2" && ext != ".zst") {
                    paths.push_back(it->path());
                }
            }
        }
    }
    // Directory order is unspecified; sorting makes the pool, and with the fixed seeds in
    // WriteFiles the inputs too, repeat from run to run while the installed files stay the same.
    std::sort(paths.begin(), paths.end());
    std::string pool;
    for (const fs::path& p : paths) {
        std::ifstream in(p, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!content.empty() && LooksLikeText(content.substr(0, 4096))) {
            pool += content;
        }
        if (pool.size() >= kPoolBytes) {
            break;
        }
    }
    return pool;
}

// count files of kMinFileBytes..kMaxFileBytes cut from the pool at random places; their names.
std::vector<std::string> WriteFiles(const fs::path& dir, std::size_t count,
                                    const std::string& pool) {
    // A fixed seed per count: with the same pool, the files for one count come out the same each
    // run, and two counts don't share a seed.
    std::mt19937_64 rng(20261220 + count);
    std::uniform_int_distribution<std::size_t> size(kMinFileBytes, kMaxFileBytes);
    std::vector<std::string> names;
    fs::create_directories(dir);
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05zu.txt", i);
        const std::size_t n = size(rng);
        // The bounds are inclusive: the last start, pool.size() - n, makes the file end exactly at
        // the pool's end. The subtraction is unsigned and would wrap for a pool shorter than n, so
        // callers must pass at least kMaxFileBytes of text.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, pool.size() - n)(rng);
        std::ofstream(dir / name, std::ios::binary).write(pool.data() + at, static_cast<long>(n));
        names.push_back(name);
    }
    return names;
}

// One row of both tables. The Run fields hold the best timings for this count, and same starts
// false so that a row counts as good after the full comparison and not before.
struct CountResult {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    Run ours_pack, cli_pack, cli_one_core_pack, tar_pack, ours_extract, bsdtar_extract;
    bool same = false;  // our extraction gave back every file
};

double PerFileMicros(const Run& r, std::size_t files) {
    return r.seconds * 1e6 / static_cast<double>(files);
}

}  // namespace

int main(int argc, char** argv) {
    morvik::bench::BenchOptions options;
    // Here and in the checks below, exit status 2 means the benchmark couldn't start; 1 means that
    // it ran and missed a goal, 0 that every goal passed.
    if (!morvik::bench::ParseBenchOptions(argc, argv, options)) {
        return 2;
    }
    const int runs = options.runs;
    const bool keep = options.keep;
    // The tools are found relative to this program's own binary, whatever the current directory.
    // The link gives an absolute path, which also keeps the commands valid for children started in
    // another directory.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string ours_tool = (self.parent_path() / "lha_bench_tool").string();
    // lexically_normal resolves the dots as text: /b/bench/archiver/../../cli/vembra-cli becomes
    // /b/cli/vembra-cli.
    const std::string cli =
        (self.parent_path() / "../../cli/vembra-cli").lexically_normal().string();
    for (const char* tool : {"tar", "gzip", "bsdtar", "taskset"}) {
        if (!HasTool(tool)) {
            std::fprintf(stderr, "missing tool: %s (scripts/install-deps.sh installs it)\n", tool);
            return 2;
        }
    }
    if (::access(cli.c_str(), X_OK) != 0 || ::access(ours_tool.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "build vembra-cli and lha_bench_tool first\n");
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "lha-many-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    std::printf("Writing the files in %s ...\n", work.c_str());
    const std::string pool = TextPool();
    if (pool.size() < kMaxFileBytes) {
        std::fprintf(stderr, "not enough text under /usr/include and /usr/share/doc\n");
        return 2;
    }
    // vembra-cli encrypts for the owner's code: register one in a settings file of its own.
    const fs::path settings = work / "vembra.ini";
    const fs::path password = work / "password.txt";
    std::ofstream(password) << kPassword;
    if (!RunOnce({cli, "--settings", settings.string(), "register"}, "", "", password.string())
             .ok) {
        std::fprintf(stderr, "vembra-cli register failed\n");
        return 2;
    }

    std::vector<CountResult> results;
    for (const std::size_t count : kCounts) {
        CountResult c;
        c.files = count;
        const fs::path in = work / ("in" + std::to_string(count));
        const std::vector<std::string> names = WriteFiles(in, count, pool);
        for (const std::string& n : names) {
            c.bytes += morvik::bench::SizeOf(in / n);
        }
        const fs::path ours = work / "ours.lzh", tgz = work / "tar.tgz", cli_out = work / "cli";
        std::vector<std::string> ours_argv = {ours_tool, "a", ours.string()};
        // The names carry no directory and resolve against the input directory passed with each
        // command. 10,000 of them take about 110 KB of arguments (10 characters and a NUL each),
        // well below the usual Linux limit.
        ours_argv.insert(ours_argv.end(), names.begin(), names.end());
        std::vector<std::string> tar_argv = {"tar", "-czf", tgz.string()};
        tar_argv.insert(tar_argv.end(), names.begin(), names.end());
        std::vector<std::string> cli_argv = {cli,       "--settings", settings.string(),
                                             "encrypt", "--self",     "--compress-all",
                                             "ALL.LZH", "--out-dir",  cli_out.string()};
        cli_argv.insert(cli_argv.end(), names.begin(), names.end());
        // The order here fixes the indices read below. Each callback has to clear its output
        // before a run; clearing after it would delete the ours.lzh that the extraction needs.
        const std::vector<Run> pack =
            BestInTurns(runs, {{ours_argv, in.string(), "", [&] { fs::remove(ours); }},
                               {tar_argv, in.string(), "", [&] { fs::remove(tgz); }},
                               {cli_argv, in.string(), "", [&] { FreshDir(cli_out); }},
                               {OnOneCore(cli_argv), in.string(), "", [&] { FreshDir(cli_out); }}});
        c.ours_pack = pack[0];
        c.tar_pack = pack[1];
        c.cli_pack = pack[2];
        c.cli_one_core_pack = pack[3];

        const fs::path out = work / "out";
        const auto fresh = [&] { FreshDir(out); };
        // Both programs unpack the same ours.lzh, so the ratio compares extractors and not
        // formats. bsdtar -C needs an existing directory, so fresh has to leave an empty one.
        const std::vector<Run> extract = BestInTurns(
            runs, {{{ours_tool, "e", ours.string(), out.string()}, "", "", fresh},
                   {{"bsdtar", "-xf", ours.string(), "-C", out.string()}, "", "", fresh}});
        c.ours_extract = extract[0];
        c.bsdtar_extract = extract[1];
        // The last run was bsdtar's: check ours once more, file by file.
        fresh();
        // This run isn't timed. Its success is the starting value of same, and the loop below can
        // turn it false but not true again; after the first mismatch && skips the remaining reads.
        c.same = RunOnce({ours_tool, "e", ours.string(), out.string()}, "", "").ok;
        for (const std::string& n : names) {
            c.same = c.same && SameContent(out / n, in / n);
        }
        results.push_back(c);
    }

    std::printf("\nPacking small files into one archive (seconds, best of %d)\n", runs);
    std::printf("%6s %9s %10s %9s %8s %9s %10s %8s %10s %8s\n", "files", "KB", "AddFile", "us/file",
                "tar -czf", "ratio", "vembra-cli", "ratio", "one core", "all/one");
    for (const CountResult& c : results) {
        // Both ratio columns divide by tar's time, so above 1 is slower than tar. all/one divides
        // the CLI's time on all processors by its time on one: 0.25x means four times as fast.
        std::printf("%6zu %9.0f %10.3f %9.1f %8.3f %8.2fx %10.3f %7.2fx %10.3f %7.2fx\n", c.files,
                    static_cast<double>(c.bytes) / 1e3, c.ours_pack.seconds,
                    PerFileMicros(c.ours_pack, c.files), c.tar_pack.seconds,
                    c.ours_pack.seconds / c.tar_pack.seconds, c.cli_pack.seconds,
                    c.cli_pack.seconds / c.tar_pack.seconds, c.cli_one_core_pack.seconds,
                    c.cli_pack.seconds / c.cli_one_core_pack.seconds);
    }
    std::printf("\nExtracting them (seconds, best of %d)\n", runs);
    std::printf("%6s %10s %9s %10s %8s\n", "files", "ExtractAll", "us/file", "bsdtar -xf", "ratio");
    for (const CountResult& c : results) {
        std::printf("%6zu %10.3f %9.1f %10.3f %7.2fx\n", c.files, c.ours_extract.seconds,
                    PerFileMicros(c.ours_extract, c.files), c.bsdtar_extract.seconds,
                    c.ours_extract.seconds / c.bsdtar_extract.seconds);
    }
    // The lookup requires a row for files to exist. It returns a reference into results, which
    // stays valid because nothing is added to the vector after this point.
    const auto with_count = [&](std::size_t files) -> const CountResult& {
        return *std::find_if(results.begin(), results.end(),
                             [&](const CountResult& c) { return c.files == files; });
    };
    const CountResult& small = with_count(kSmallCount);
    const CountResult& large = with_count(kLargeCount);
    // Near 1 means linear time. A fixed start-up cost weighs more on the 1,000-file run and so
    // pulls the figure below 1.
    const double api_growth =
        PerFileMicros(large.ours_pack, large.files) / PerFileMicros(small.ours_pack, small.files);
    const double cli_growth =
        PerFileMicros(large.cli_pack, large.files) / PerFileMicros(small.cli_pack, small.files);
    std::printf("\nTime per file at %zu against %zu: AddFile %.2fx, vembra-cli %.2fx\n",
                large.files, small.files, api_growth, cli_growth);

    std::printf("\nGoals\n");
    bool all_ok = true;
    for (const CountResult& c : results) {
        // The verdicts on ratios don't look at ok, so a failed run shows up in this goal.
        all_ok = all_ok && c.ours_pack.ok && c.tar_pack.ok && c.cli_pack.ok &&
                 c.cli_one_core_pack.ok && c.ours_extract.ok && c.bsdtar_extract.ok && c.same;
    }
    Verdict(all_ok, "every run succeeded and our extraction gave back every file exactly");
    // The limits come from the constants, but the texts spell out 1,000, 5x, 1.2x and so on by
    // hand: change both together.
    Verdict(small.ours_pack.seconds <= kMaxPackRatio * small.tar_pack.seconds,
            "AddFile packs 1,000 files in at most 5x the time of tar -czf");
    Verdict(small.cli_pack.seconds <= kMaxPackRatio * small.tar_pack.seconds,
            "vembra-cli encrypt --compress-all packs 1,000 files in at most 5x tar -czf's time");
    Verdict(api_growth <= kMaxPerFileGrowth,
            "AddFile: time per file at 4,000 files at most 1.2x that at 1,000");
    Verdict(cli_growth <= kMaxPerFileGrowth,
            "vembra-cli: time per file at 4,000 files at most 1.2x that at 1,000");
    for (const std::size_t files : kAllCoresCounts) {
        const CountResult& c = with_count(files);
        Verdict(c.cli_pack.seconds <= kMaxAllCoresPackRatio * c.tar_pack.seconds,
                "vembra-cli --compress-all, all processors: " + std::to_string(files) +
                    " files in at most 1.0x the time of tar -czf");
        Verdict(c.cli_pack.seconds <= kMaxAllCoresToOneCore * c.cli_one_core_pack.seconds,
                "vembra-cli --compress-all, all processors: " + std::to_string(files) +
                    " files in at most 0.35x its time on one");
    }
    for (const CountResult& c : results) {
        Verdict(c.ours_extract.seconds <= kMaxExtractRatio * c.bsdtar_extract.seconds,
                "ExtractAll of " + std::to_string(c.files) +
                    " files in at most 2x the time of bsdtar -xf");
    }

    // With --keep the directory still holds the inputs of each count, but of the archives and
    // extracted files just those of the last one, as their names are reused.
    if (!keep) {
        fs::remove_all(work);
    }
    return failures == 0 ? 0 : 1;
}
