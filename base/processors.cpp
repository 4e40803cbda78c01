#include "base/processors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/posix_io.h"

namespace morvik::base {

namespace {

constexpr std::size_t kMaxControlFile = 4096;    // bytes read of a cgroup or /proc file
constexpr int kMaxAffinityProcessors = 1 << 16;  // largest mask we ask the kernel for

// The text of a small file, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    std::string text(kMaxControlFile, '\0');
    const ssize_t got = ReadFully(fd.get(), text.data(), text.size());
    if (got < 0) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<std::int64_t> ParseInteger(std::string_view s) {
    s = Trim(s);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> Ratio(std::optional<std::int64_t> quota, std::optional<std::int64_t> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) {
        return std::nullopt;  // -1 (v1) means unlimited
    }
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

void KeepStricter(std::optional<double>& limit, std::optional<double> candidate) {
    if (candidate && (!limit || *candidate < *limit)) {
        limit = candidate;
    }
}

// The cgroup directory and each of its parents up to the hierarchy's root, deepest first.
std::vector<std::string> PathAndParents(const std::string& mount, std::string_view path) {
    std::vector<std::string> dirs;
    std::string p(Trim(path));
    while (!p.empty() && p.back() == '/') {
        p.pop_back();
    }
    for (;;) {
        dirs.push_back(mount + p);
        const std::size_t slash = p.rfind('/');
        if (p.empty() || slash == std::string::npos) {
            break;
        }
        p.resize(slash);
    }
    return dirs;
}

// A hierarchy's limit along the path. Directories that do not exist are passed over: inside a
// container /proc/self/cgroup can name the host's path while the mount shows only the
// container's own cgroup at its root.
template <typename ReadOne>
std::optional<double> LimitAlong(const std::string& mount, std::string_view path, ReadOne read) {
    std::optional<double> limit;
    for (const std::string& dir : PathAndParents(mount, path)) {
        KeepStricter(limit, read(dir));
    }
    return limit;
}

std::optional<double> V2Limit(const std::string& dir) {
    const auto text = ReadSmallFile(dir + "/cpu.max");
    return text ? ParseCpuMax(*text) : std::nullopt;
}

std::optional<double> V1Limit(const std::string& dir) {
    const auto quota = ReadSmallFile(dir + "/cpu.cfs_quota_us");
    const auto period = ReadSmallFile(dir + "/cpu.cfs_period_us");
    if (!quota || !period) {
        return std::nullopt;
    }
    return Ratio(ParseInteger(*quota), ParseInteger(*period));
}

bool ListsCpuController(std::string_view controllers) {
    while (!controllers.empty()) {
        const std::size_t comma = std::min(controllers.find(','), controllers.size());
        if (controllers.substr(0, comma) == "cpu") {
            return true;
        }
        controllers.remove_prefix(std::min(comma + 1, controllers.size()));
    }
    return false;
}

// The cgroup limit does not change while the program runs in practice, and reading it takes
// several files: read once per process.
std::optional<double> ProcessCgroupLimit() {
    static std::once_flag once;
    static std::optional<double> limit;
    std::call_once(once, [] {
        const auto text = ReadSmallFile("/proc/self/cgroup");
        if (text) {
            limit = CgroupCpuLimit("/sys/fs/cgroup", *text);
        }
    });
    return limit;
}

}  // namespace

std::optional<double> ParseCpuMax(std::string_view text) {
    text = Trim(text);
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || text.substr(0, space) == "max") {
        return std::nullopt;
    }
    return Ratio(ParseInteger(text.substr(0, space)), ParseInteger(text.substr(space + 1)));
}

std::optional<double> CgroupCpuLimit(const std::string& cgroup_root,
                                     std::string_view proc_self_cgroup) {
    std::optional<double> limit;
    std::string_view rest = proc_self_cgroup;
    while (!rest.empty()) {
        const std::size_t eol = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(std::min(eol + 1, rest.size()));
        // "ID:CONTROLLERS:PATH"; the path itself may hold colons.
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) {
            KeepStricter(limit, LimitAlong(cgroup_root, path, V2Limit));
        } else if (ListsCpuController(controllers)) {
            // v1 mounts the controller as "cpu,cpuacct", with "cpu" beside it as a link.
            for (const std::string& mount :
                 {cgroup_root + "/" + std::string(controllers), cgroup_root + "/cpu"}) {
                if (::access(mount.c_str(), F_OK) == 0) {
                    KeepStricter(limit, LimitAlong(mount, path, V1Limit));
                    break;
                }
            }
        }
    }
    return limit;
}

unsigned AffinityProcessors() {
    for (int n = CPU_SETSIZE; n <= kMaxAffinityProcessors; n *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(n));
        if (set == nullptr) {
            break;
        }
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(n));
        CPU_ZERO_S(size, set);
        const int rc = ::sched_getaffinity(0, size, set);
        const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (rc == 0) {
            return static_cast<unsigned>(std::max(count, 1));
        }
        if (errno != EINVAL) {
            break;  // EINVAL: the kernel's mask is larger than ours
        }
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned UsableProcessors() {
    unsigned n = AffinityProcessors();
    if (const auto limit = ProcessCgroupLimit()) {
        const double whole = std::max(1.0, std::ceil(*limit));
        if (whole < static_cast<double>(n)) {
            n = static_cast<unsigned>(whole);
        }
    }
    return n;
}

}  // namespace morvik::base
