#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvik::archiver::lh5 {

// A quick estimate of what -lh5- could make of a piece of data, as a fraction of its size
// (1.0: nothing saved). It takes the greedy matches that a single-slot hash of three bytes
// finds in the 8 KiB window, prices each at a few bits less than -lh5- ever spends on one,
// and the other bytes at their order-0 entropy: so it errs on the side of gain, never of
// loss. It runs at well over a gigabyte per second, some fifty times faster than the parse.
double EstimatedPackedFraction(std::span<const std::uint8_t> data);

}  // namespace morvik::archiver::lh5
