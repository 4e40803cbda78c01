#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik::base {

// Processors the calling thread may keep busy: those of its affinity mask, fewer when the
// CPU bandwidth limit of its cgroup allows less time (a limit of 1.5 processors gives 2).
// Always at least 1. std::thread::hardware_concurrency counts the machine's processors
// instead, so it oversubscribes under taskset or in a container with a CPU limit.
unsigned UsableProcessors();

// The pieces of UsableProcessors, apart so that they can be tested.

// Processors in the calling thread's affinity mask (sched_getaffinity), at least 1.
unsigned AffinityProcessors();

// Processors' worth of time that the cgroup limits allow, the strictest along the path from
// the process's own cgroup up to the root; empty when nothing is limited. cgroup_root is
// where the cgroup file system is mounted (/sys/fs/cgroup), proc_self_cgroup the text of
// /proc/self/cgroup. Reads cgroup v2 cpu.max, and for v1 cpu.cfs_quota_us and
// cpu.cfs_period_us of the cpu controller.
std::optional<double> CgroupCpuLimit(const std::string& cgroup_root,
                                     std::string_view proc_self_cgroup);

// The limit of one cgroup v2 cpu.max text ("QUOTA PERIOD", both in microseconds, or "max
// PERIOD"); empty when unlimited or unreadable.
std::optional<double> ParseCpuMax(std::string_view text);

}  // namespace morvik::base
