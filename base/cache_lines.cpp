/*
 * Flushes a buffer line by line, with the instruction compiled into one function that runs only
 * after the processor check.
 */
#include "base/cache_lines.h"

#include <cstdint>

#include "base/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVIK_HAVE_CLFLUSHOPT 1
#endif

namespace morvik::base {

namespace {

#ifdef MORVIK_HAVE_CLFLUSHOPT
constexpr std::uintptr_t kLine = 64;  // bytes; every x86-64 processor's cache line

__attribute__((target("clflushopt"))) void FlushLines(std::uintptr_t begin, std::uintptr_t end) {
    // Rounds down to a line start: for bytes 100 to 129 it flushes the lines at 64 and 128.
    for (std::uintptr_t line = begin & ~(kLine - 1); line < end; line += kLine) {
        _mm_clflushopt(reinterpret_cast<void*>(line));
    }
}
#endif

}  // namespace

void EvictFromCaches(const void* data, std::size_t size) {
#ifdef MORVIK_HAVE_CLFLUSHOPT
    // Without the size test, an empty range at an unaligned address would still flush one line.
    if (size != 0 && CpuHasClflushopt()) {
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        FlushLines(begin, begin + size);
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace morvik::base
