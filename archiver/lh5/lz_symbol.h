#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "archiver/lh5/lh5_params.h"

namespace morvik::archiver::lh5 {

// One coded unit of the LZSS parse: a literal byte (code 0..255) or a match (code 256..509,
// length = code - 253) with offset = distance - 1 (0..8191).
struct LzSymbol {
    std::uint16_t code;
    std::uint16_t offset;
};

// The P symbol of a match offset: the offset's bit length, 0 for offset 0.
inline int OffsetSymbol(unsigned offset) {
    return std::bit_width(offset);
}

// How often each C and P symbol occurs in a run of symbols.
struct SymbolCounts {
    std::array<std::uint32_t, kNumC> c{};
    std::array<std::uint32_t, kNumP> p{};
    std::uint32_t symbols = 0;

    void Add(LzSymbol s) {
        ++c[s.code];
        if (s.code >= 256) {
            ++p[OffsetSymbol(s.offset)];
        }
        ++symbols;
    }
    void Add(const SymbolCounts& other) {
        for (int i = 0; i < kNumC; ++i) {
            c[i] += other.c[i];
        }
        for (int i = 0; i < kNumP; ++i) {
            p[i] += other.p[i];
        }
        symbols += other.symbols;
    }
};

}  // namespace morvik::archiver::lh5
