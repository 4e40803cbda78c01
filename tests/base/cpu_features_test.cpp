#include "base/cpu_features.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace morvik::base {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// What the C library's loader found is what the compiler's own detection finds: a feature
// named wrong on one side would send the loops down a path the processor cannot take, or
// keep them off one it can.
TEST(CpuFeatures, AgreeWithTheCompilersDetection) {
    __builtin_cpu_init();
    EXPECT_EQ(CpuHasSsse3(), __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(CpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(CpuHasClmul(),
              __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(CpuHasWideClmul(), __builtin_cpu_supports("vpclmulqdq") != 0 &&
                                     __builtin_cpu_supports("avx512f") != 0 && CpuHasClmul());
    EXPECT_EQ(CpuHasAvx512Vbmi(), __builtin_cpu_supports("avx512f") != 0 &&
                                      __builtin_cpu_supports("avx512bw") != 0 &&
                                      __builtin_cpu_supports("avx512vl") != 0 &&
                                      __builtin_cpu_supports("avx512vbmi") != 0);
    // Which compilers' detection names it differs: the processor's own word, CPUID leaf 7.
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool clflushopt = __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 23)) != 0;
    EXPECT_EQ(CpuHasClflushopt(), clflushopt);
}
#endif

}  // namespace
}  // namespace morvik::base
