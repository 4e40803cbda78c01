#pragma once

namespace morvik::base {

// The instruction set extensions that the faster loops of the core use, each true only when
// both the processor and the system (saved register state) allow it. The answers are read
// from what the C library's loader found at start, where it can: asking the processor again
// is slow inside a virtual machine, and every run of vembra-cli would pay for it.
bool CpuHasSsse3();
bool CpuHasAvx2();
bool CpuHasClmul();      // PCLMULQDQ with SSE2
bool CpuHasWideClmul();  // VPCLMULQDQ with AVX-512F, and CpuHasClmul()
// AVX-512 F, BW, VL and VBMI: byte permutes across a whole 64-byte register.
bool CpuHasAvx512Vbmi();
bool CpuHasClflushopt();  // cache lines written back without waiting for each

}  // namespace morvik::base
