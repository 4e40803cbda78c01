/*
 * Answers processor feature questions from a source chosen at compile time: glibc's own feature
 * data, the compiler's built-in, or a plain false on other targets. Each function keeps its answer
 * in a local static, which C++ initialises once even when several threads make the first call, so
 * later calls only read it.
 */
#include "base/cpu_features.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// glibc 2.36's header spells its return type _Bool, which GCC takes in C++ and clang does not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
// Both variants take both spellings of a feature and use just one of them.
#define MORVIK_CPU_FEATURE(glibc_name, gcc_name) CPU_FEATURE_ACTIVE(glibc_name)
#elif defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#define MORVIK_CPU_FEATURE(glibc_name, gcc_name) __builtin_cpu_supports(gcc_name)
#else
#define MORVIK_CPU_FEATURE(glibc_name, gcc_name) false
#endif

namespace morvik::base {

bool CpuHasSsse3() {
    static const bool has = MORVIK_CPU_FEATURE(SSSE3, "ssse3");
    return has;
}

bool CpuHasAvx2() {
    static const bool has = MORVIK_CPU_FEATURE(AVX2, "avx2");
    return has;
}

bool CpuHasClmul() {
    static const bool has =
        MORVIK_CPU_FEATURE(PCLMULQDQ, "pclmul") && MORVIK_CPU_FEATURE(SSE2, "sse2");
    return has;
}

bool CpuHasWideClmul() {
    // CpuHasClmul is part of the condition because the wide CRC loop finishes with the 128-bit
    // PCLMULQDQ reduction.
    static const bool has = MORVIK_CPU_FEATURE(VPCLMULQDQ, "vpclmulqdq") &&
                            MORVIK_CPU_FEATURE(AVX512F, "avx512f") && CpuHasClmul();
    return has;
}

bool CpuHasAvx512Vbmi() {
    static const bool has =
        MORVIK_CPU_FEATURE(AVX512F, "avx512f") && MORVIK_CPU_FEATURE(AVX512BW, "avx512bw") &&
        MORVIK_CPU_FEATURE(AVX512VL, "avx512vl") && MORVIK_CPU_FEATURE(AVX512_VBMI, "avx512vbmi");
    return has;
}

bool CpuHasClflushopt() {
#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
    static const bool has = CPU_FEATURE_ACTIVE(CLFLUSHOPT);
#elif defined(__x86_64__) && defined(__GNUC__)
    // Not every compiler's __builtin_cpu_supports knows it: CPUID leaf 7 says it in EBX bit 23.
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // __get_cpuid_count returns 0 when the processor has no leaf 7.
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 23)) != 0;
    }();
#else
    static const bool has = false;
#endif
    return has;
}

}  // namespace morvik::base
