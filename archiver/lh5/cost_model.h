#pragma once

#include <array>
#include <cstdint>

#include "archiver/lh5/lz_symbol.h"

namespace morvik::archiver::lh5 {

// What the parser expects each symbol to cost, in 1/kScale bits, learnt from the symbol
// frequencies of the data parsed just before (static Huffman codes follow frequencies closely).
class CostModel {
  public:
    static constexpr std::uint32_t kScale = 16;  // cost units per bit

    // Starts from rough guesses for text and binaries alike.
    CostModel();

    // Re-estimates every cost from the counts of a stretch of parsed symbols.
    void Learn(const SymbolCounts& counts);

    std::uint32_t Literal(std::uint8_t byte) const { return c_[byte]; }
    std::uint32_t Length(std::size_t length) const { return c_[MatchSymbol(length)]; }
    // The P code and the extra bits of a match offset (distance - 1).
    std::uint32_t Offset(unsigned offset) const { return p_[OffsetSymbol(offset)]; }

  private:
    std::array<std::uint32_t, kNumC> c_;
    std::array<std::uint32_t, kNumP> p_;
};

}  // namespace morvik::archiver::lh5
