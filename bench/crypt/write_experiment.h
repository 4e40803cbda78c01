#pragma once

#include <cstdint>
#include <string>

namespace morvik::bench {

// Measures, in this process, how the size and the alignment of the buffer handed to write()
// change the cost of writing a fresh file of size bytes, and how the buffer size changes the
// cost of the core's block stream (files::TransformBlocks) on the warm file `input`. Prints
// a table of medians over `rounds` interleaved rounds.
void RunWriteExperiment(const std::string& dir, const std::string& input, std::uint64_t size,
                        int rounds);

}  // namespace morvik::bench
