#pragma once

namespace morvik::bench {

// Measures, in this process, the block transform's loops on 1 MiB that stays in the caches:
// each loop this processor has, called once per block and once per run of blocks, in both
// directions, and the CRC-32, against memcpy of the same bytes. Prints medians over `rounds`
// interleaved rounds.
void MeasureBlockLoops(int rounds);

}  // namespace morvik::bench
