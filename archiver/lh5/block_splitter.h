#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archiver/lh5/bit_writer.h"
#include "archiver/lh5/lz_symbol.h"

namespace morvik::archiver::lh5 {

// Gathers the parse into blocks and writes them. Block boundaries fall between chunks of
// symbols: a chunk starts a new block when coding it with tables of its own is estimated to
// cost fewer bits than extending the current block's tables over it.
//
// libarchive only reads a block whose start lies at least 64 bits before the end of the
// stream (it refills its 64-bit bit cache whole and gives up otherwise), so the last block
// is kept back until the end and, if it would come out shorter, rebuilt to be long enough.
// jlha loses the last match of a stream whose bits end exactly on a byte boundary, so such a
// match is recoded to end the stream on a literal.
class BlockSplitter {
  public:
    explicit BlockSplitter(BitWriter& out);

    void Add(LzSymbol s) {
        block_.push_back(s);
        chunk_counts_.Add(s);
        if (block_.size() - chunk_start_ == kChunkSymbols || block_.size() == kMaxBlockSymbols) {
            EndChunk();
        }
    }

    // Writes what is left. tail holds the last bytes of the input (at least kMaxMatch + 1
    // of them, or all when shorter); the last block may be recoded from them.
    void Finish(std::span<const std::uint8_t> tail);

    // Symbols per chunk: the unit in which block boundaries are chosen.
    static constexpr std::size_t kChunkSymbols = 4096;
    // Shortest last block (bits) that every reader accepts; see the class comment.
    static constexpr std::uint64_t kMinLastBlockBits = 64;

  private:
    void EndChunk();
    // Hands a finished block over; the previous one, held back until now, is written.
    void Complete(std::vector<LzSymbol>& symbols, const SymbolCounts& counts);
    void LengthenLastBlock(std::span<const std::uint8_t> tail);
    void AvoidFinalMatchOnByteBoundary(std::span<const std::uint8_t> tail);

    BitWriter& out_;
    std::vector<LzSymbol> block_;  // the block being gathered
    SymbolCounts block_counts_;    // counts of block_[0, chunk_start_)
    double block_bits_ = 0;        // estimated
    std::size_t chunk_start_ = 0;
    SymbolCounts chunk_counts_;  // counts of block_[chunk_start_, end)

    std::vector<LzSymbol> held_;  // the last finished block, not yet written
    SymbolCounts held_counts_;
};

}  // namespace morvik::archiver::lh5
