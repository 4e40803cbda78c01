#include "archiver/lh5/block_splitter.h"

#include <algorithm>
#include <cassert>

#include "archiver/lh5/block_cost.h"
#include "archiver/lh5/block_writer.h"

namespace morvik::archiver::lh5 {

namespace {

SymbolCounts CountsOf(std::span<const LzSymbol> symbols) {
    SymbolCounts counts;
    for (const LzSymbol s : symbols) {
        counts.Add(s);
    }
    return counts;
}

// Symbols moved from the block before into a short last block, at most.
constexpr std::size_t kMaxBorrowedSymbols = 64;

bool LongEnoughToEnd(const SymbolCounts& counts) {
    // With two C symbols in use each symbol costs a bit at least, after the 16-bit count: a
    // bound that spares building the tables for all but short or one-symbol blocks.
    if (16 + std::uint64_t{counts.symbols} >= BlockSplitter::kMinLastBlockBits &&
        std::count_if(counts.c.begin(), counts.c.end(), [](std::uint32_t n) { return n != 0; }) >=
            2) {
        return true;
    }
    return BlockBits(counts) >= BlockSplitter::kMinLastBlockBits;
}

}  // namespace

BlockSplitter::BlockSplitter(BitWriter& out) : out_(out) {
    block_.reserve(kMaxBlockSymbols);
    held_.reserve(kMaxBlockSymbols);
}

void BlockSplitter::EndChunk() {
    if (chunk_counts_.symbols == 0) {
        return;
    }
    const double chunk_bits = EstimateBlockBits(chunk_counts_);
    if (chunk_start_ == 0) {
        block_counts_ = chunk_counts_;
        block_bits_ = chunk_bits;
    } else {
        SymbolCounts merged = block_counts_;
        merged.Add(chunk_counts_);
        const double merged_bits = EstimateBlockBits(merged);
        // A new block must be long enough to end the stream, should it be the last one.
        if (merged_bits > block_bits_ + chunk_bits && LongEnoughToEnd(chunk_counts_)) {
            std::vector<LzSymbol> rest(block_.begin() + static_cast<std::ptrdiff_t>(chunk_start_),
                                       block_.end());
            block_.resize(chunk_start_);
            Complete(block_, block_counts_);
            block_ = std::move(rest);
            block_counts_ = chunk_counts_;
            block_bits_ = chunk_bits;
        } else {
            block_counts_ = merged;
            block_bits_ = merged_bits;
        }
    }
    chunk_counts_ = SymbolCounts{};
    chunk_start_ = block_.size();
    if (block_.size() == kMaxBlockSymbols) {
        Complete(block_, block_counts_);
        block_.clear();
        chunk_start_ = 0;
    }
}

void BlockSplitter::Complete(std::vector<LzSymbol>& symbols, const SymbolCounts& counts) {
    if (!held_.empty()) {
        WriteBlock(out_, held_, held_counts_);
    }
    held_.swap(symbols);
    held_counts_ = counts;
    symbols.clear();
}

void BlockSplitter::Finish(std::span<const std::uint8_t> tail) {
    EndChunk();
    if (block_.empty()) {
        // The held block becomes the last one.
        block_.swap(held_);
        block_counts_ = held_counts_;
    }
    if (!block_.empty() && !LongEnoughToEnd(block_counts_)) {
        LengthenLastBlock(tail);
    }
    if (!block_.empty()) {
        AvoidFinalMatchOnByteBoundary(tail);
    }
    if (!held_.empty()) {
        WriteBlock(out_, held_, held_counts_);
        held_.clear();
    }
    if (!block_.empty()) {
        WriteBlock(out_, block_, block_counts_);
        block_.clear();
    }
}

void BlockSplitter::LengthenLastBlock(std::span<const std::uint8_t> tail) {
    // First choice: join the block before, or borrow its last symbols.
    if (!held_.empty()) {
        const std::size_t room = kMaxBlockSymbols - block_.size();
        const std::size_t take =
            held_.size() <= room ? held_.size() : std::min(kMaxBorrowedSymbols, held_.size() - 1);
        block_.insert(block_.begin(), held_.end() - static_cast<std::ptrdiff_t>(take), held_.end());
        held_.resize(held_.size() - take);
        held_counts_ = CountsOf(held_);
        block_counts_ = CountsOf(block_);
        if (LongEnoughToEnd(block_counts_)) {
            return;
        }
    }
    // Still short: the block repeats one symbol or nearly so. Code the final match as a
    // literal and a match one byte shorter (or as literals); a block holding both a literal
    // and a match needs a long zero run in its C table and so at least 64 bits.
    if (block_.size() < 2 || block_.back().code < 256 || block_.size() + 3 > kMaxBlockSymbols) {
        return;  // a stream this small is left as it is
    }
    const std::size_t length = static_cast<std::size_t>(block_.back().code) - 253;
    const std::uint16_t offset = block_.back().offset;
    assert(tail.size() >= length);
    const std::uint8_t* const bytes = tail.data() + tail.size() - length;
    block_.pop_back();
    if (length > kMinMatch) {
        block_.push_back({bytes[0], 0});
        block_.push_back({static_cast<std::uint16_t>(MatchSymbol(length - 1)), offset});
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            block_.push_back({bytes[i], 0});
        }
    }
    block_counts_ = CountsOf(block_);
}

void BlockSplitter::AvoidFinalMatchOnByteBoundary(std::span<const std::uint8_t> tail) {
    const LzSymbol last = block_.back();
    if (last.code < 256) {
        return;
    }
    const std::uint64_t end_bits =
        out_.bits_put() + (held_.empty() ? 0 : BlockBits(held_counts_)) + BlockBits(block_counts_);
    if (end_bits % 8 != 0) {
        return;
    }
    // The match one byte shorter, then its last byte as a literal (three literals for the
    // shortest match). A block that cannot take the extra symbols is left as it is.
    const std::size_t length = static_cast<std::size_t>(last.code) - 253;
    if (block_.size() + kMinMatch > kMaxBlockSymbols) {
        return;
    }
    assert(tail.size() >= length);
    const std::uint8_t* const bytes = tail.data() + tail.size() - length;
    block_.pop_back();
    if (length > kMinMatch) {
        block_.push_back({static_cast<std::uint16_t>(MatchSymbol(length - 1)), last.offset});
        block_.push_back({bytes[length - 1], 0});
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            block_.push_back({bytes[i], 0});
        }
    }
    const SymbolCounts recoded = CountsOf(block_);
    if (!LongEnoughToEnd(recoded)) {
        // Not expected (the block now holds a literal and a match); keep what libarchive reads.
        block_.resize(block_.size() - (length > kMinMatch ? 2 : length));
        block_.push_back(last);
        return;
    }
    block_counts_ = recoded;
}

}  // namespace morvik::archiver::lh5
