#pragma once

#include <cstddef>

// Fixed parameters of the -lh5- format: an LZSS window of 8 KiB whose matches and literals
// are coded with three static Huffman tables per block.
namespace morvik::archiver::lh5 {

inline constexpr std::size_t kWindowSize = 8192;  // bytes; also the largest match distance
inline constexpr std::size_t kMinMatch = 3;       // bytes
inline constexpr std::size_t kMaxMatch = 256;     // bytes

inline constexpr int kNumC = 510;          // C symbols: 256 literals, then match lengths 3..256
inline constexpr int kNumT = 19;           // T symbols, which code the C code lengths
inline constexpr int kNumP = 14;           // P symbols: bit lengths 0..13 of (distance - 1)
inline constexpr int kTCountBits = 5;      // bits of the T table's count field
inline constexpr int kCCountBits = 9;      // bits of the C table's count field
inline constexpr int kPCountBits = 4;      // bits of the P table's count field ("pbit")
inline constexpr int kMaxCodeLength = 16;  // bits; readers reject longer codes in any table

inline constexpr std::size_t kMaxBlockSymbols = 65535;  // the 16-bit symbol count of a block

// The C symbol of a match of the given length in bytes.
constexpr int MatchSymbol(std::size_t length) {
    return static_cast<int>(length + 253);
}

}  // namespace morvik::archiver::lh5
