#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvik::archiver::testing {

// A -lh5- decoder for tests that rejects everything some reader rejects, and a little more:
// N = 0, lengths above 16, incomplete or over-full codes, a table of one used symbol that is
// not in the single-symbol form, a match before the start of the data or beyond 8 KiB, more
// output than the original size, and anything after the data but zero padding of the last
// byte. It also reports what the stream used, for tests that need the encoder to have used
// the limits of the format.
struct StrictDecoded {
    bool ok = false;
    std::string error;
    std::vector<std::uint8_t> data;
    std::size_t blocks = 0;
    std::size_t longest_match = 0;    // bytes
    std::size_t farthest_match = 0;   // distance in bytes
    std::size_t last_block_bits = 0;  // from the start of the last block to the end
    std::size_t data_bits = 0;        // of the blocks, without the padding of the last byte
    bool ends_with_match = false;     // the last symbol is a match
};

StrictDecoded StrictDecode(std::span<const std::uint8_t> packed, std::size_t original_size);

}  // namespace morvik::archiver::testing
