#pragma once

#include <cstdint>
#include <span>

#include "archiver/lh5/bit_writer.h"
#include "archiver/lh5/lz_symbol.h"

namespace morvik::archiver::lh5 {

// Writes one block: the symbol count, the T, C and P tables, then the symbols. counts must
// describe exactly these 1..65535 symbols.
void WriteBlock(BitWriter& out, std::span<const LzSymbol> symbols, const SymbolCounts& counts);

// The exact size in bits of the block WriteBlock would write for symbols with these counts.
std::uint64_t BlockBits(const SymbolCounts& counts);

}  // namespace morvik::archiver::lh5
