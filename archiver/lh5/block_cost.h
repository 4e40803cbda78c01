#pragma once

#include "archiver/lh5/lz_symbol.h"

namespace morvik::archiver::lh5 {

// Estimated size in bits of a block with these counts: the entropy of its symbols, the exact
// extra bits of its offsets and a rough price for its tables. Far cheaper than building the
// codes (BlockBits), and close enough to choose block boundaries by.
double EstimateBlockBits(const SymbolCounts& counts);

}  // namespace morvik::archiver::lh5
