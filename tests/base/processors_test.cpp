/*
 * Checks the processor counts against real affinity masks and the CPU limits against cgroup files
 * written by the test. The mask tests read the process's own processors, pin a helper thread to
 * the first few of them and count from there. The cgroup tests pass a directory as the mount and a
 * string as the process's cgroup list, so they do not depend on the machine's own cgroups.
 */
#include "base/processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace morvik::base {
namespace {

// The processors of the test's own affinity mask, lowest first.
std::vector<int> OwnProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set)) {
            cpus.push_back(i);
        }
    }
    return cpus;
}

struct Counts {
    unsigned affinity = 0;
    unsigned usable = 0;
};

// Counts from a thread of its own pinned to the given processors: the test's thread and
// every other test keep their mask.
Counts CountsPinnedTo(const std::vector<int>& cpus) {
    Counts counts;
    bool pinned = false;
    std::thread t([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : cpus) {
            CPU_SET(cpu, &set);
        }
        // Process id 0 means the calling thread, so this must run inside the new thread and before
        // the two counts are taken.
        pinned = ::sched_setaffinity(0, sizeof set, &set) == 0;
        counts.affinity = AffinityProcessors();
        counts.usable = UsableProcessors();
    });
    // The thread writes to locals of this function; they may be read only after the join.
    t.join();
    EXPECT_TRUE(pinned);
    return counts;
}

TEST(Processors, FollowTheAffinityMask) {
    const std::vector<int> own = OwnProcessors();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(AffinityProcessors(), own.size());
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (n > own.size()) {
            // The sizes ascend, so once one does not fit, the later ones cannot either.
            break;
        }
        SCOPED_TRACE("pinned to " + std::to_string(n));
        const Counts c = CountsPinnedTo({own.begin(), own.begin() + static_cast<long>(n)});
        EXPECT_EQ(c.affinity, n);
        // The usable count may be lower than the mask allows, so only its range is checked: at
        // least 1, at most n.
        EXPECT_LE(c.usable, n);
        EXPECT_GE(c.usable, 1u);
    }
}

struct CpuMaxCase {
    const char* text;
    std::optional<double> limit;
};

TEST(Processors, ReadCgroupV2CpuMax) {
    // The limit is quota divided by period: 150000 / 100000 gives 1.5. A zero in either place
    // counts as no limit, and the line break may be absent.
    const CpuMaxCase cases[] = {
        {"max 100000\n", std::nullopt}, {"150000 100000\n", 1.5},   {"50000 100000", 0.5},
        {"400000 100000\n", 4.0},       {"", std::nullopt},         {"garbage", std::nullopt},
        {"0 100000", std::nullopt},     {"100000 0", std::nullopt},
    };
    for (const CpuMaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCpuMax(c.text), c.limit);
    }
}

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteFile(path, text);
}

// A cgroup file system laid out in a directory: the strictest limit on the way up counts, and
// a path that the mount does not show (a container's) falls back to what is there.
TEST(Processors, TakeTheStrictestCgroupLimitOnThePath) {
    testing::TempDir root;
    WriteText(root / "cpu.max", "max 100000\n");
    WriteText(root / "outer/cpu.max", "250000 100000\n");
    WriteText(root / "outer/inner/cpu.max", "max 100000\n");
    std::filesystem::create_directories(root / "outer/inner/leaf");
    WriteText(root / "v1/cpu,cpuacct/job/cpu.cfs_quota_us", "50000\n");
    WriteText(root / "v1/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
    WriteText(root / "v1/cpu,cpuacct/free/cpu.cfs_quota_us", "-1\n");
    WriteText(root / "v1/cpu,cpuacct/free/cpu.cfs_period_us", "100000\n");
    WriteText(root / "tight/cpu.max", "100000 100000\n");

    // The leaf has no cpu.max and inner says max, so the limit comes from outer: 250000 / 100000 =
    // 2.5.
    EXPECT_EQ(CgroupCpuLimit(root.path(), "0::/outer/inner/leaf\n"), 2.5);
    EXPECT_EQ(CgroupCpuLimit(root.path(), "0::/\n"), std::nullopt);
    EXPECT_EQ(CgroupCpuLimit(root.path(), "0::/outer\n"), 2.5);
    // This path does not exist under the root, whose own cpu.max sets no limit.
    EXPECT_EQ(CgroupCpuLimit(root.path(), "0::/docker/0123abcd\n"), std::nullopt);
    EXPECT_EQ(CgroupCpuLimit(root.path(), ""), std::nullopt);
    EXPECT_EQ(CgroupCpuLimit(root / "v1", "12:memory:/job\n4:cpu,cpuacct:/job\n"), 0.5);
    // A quota of -1 means unlimited in cgroup v1.
    EXPECT_EQ(CgroupCpuLimit(root / "v1", "4:cpu,cpuacct:/free\n"), std::nullopt);
    // The entry names cpuacct without cpu, so the job's quota does not apply.
    EXPECT_EQ(CgroupCpuLimit(root / "v1", "4:cpuacct:/job\n"), std::nullopt);
    // Both hierarchies at once: the stricter wins.
    WriteText(root / "cpu,cpuacct/tight/cpu.cfs_quota_us", "300000\n");
    WriteText(root / "cpu,cpuacct/tight/cpu.cfs_period_us", "100000\n");
    // The v1 files give 300000 / 100000 = 3.0 and tight/cpu.max gives 1.0.
    EXPECT_EQ(CgroupCpuLimit(root.path(), "4:cpu,cpuacct:/tight\n0::/tight\n"), 1.0);
}

}  // namespace
}  // namespace morvik::base
