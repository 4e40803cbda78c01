#include "archiver/lh5/block_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archiver/lh5/lzh_member.h"
#include "archiver/lh5/strict_decoder.h"

namespace morvik::archiver::lh5 {
namespace {

class VectorSink : public ByteSink {
  public:
    void Write(const std::uint8_t* data, std::size_t n) override {
        bytes.insert(bytes.end(), data, data + n);
    }
    std::vector<std::uint8_t> bytes;
};

// Feeds symbols straight to the splitter and checks that libarchive restores the bytes they
// stand for. The last block is where libarchive is picky: it must be 64 bits or more.
void ExpectDecodes(const std::vector<LzSymbol>& symbols) {
    std::vector<std::uint8_t> original;
    for (const LzSymbol s : symbols) {
        if (s.code < 256) {
            original.push_back(static_cast<std::uint8_t>(s.code));
            continue;
        }
        const std::size_t from = original.size() - (s.offset + 1u);
        for (std::size_t i = 0; i < static_cast<std::size_t>(s.code) - 253; ++i) {
            original.push_back(original[from + i]);
        }
    }
    VectorSink sink;
    BitWriter out(sink);
    BlockSplitter splitter(out);
    for (const LzSymbol s : symbols) {
        splitter.Add(s);
    }
    const std::size_t tail = std::min<std::size_t>(original.size(), kMaxMatch + 1);
    splitter.Finish(std::span(original).last(tail));
    out.Finish();
    const auto strict = testing::StrictDecode(sink.bytes, original.size());
    ASSERT_TRUE(strict.ok) << strict.error;
    EXPECT_GE(strict.last_block_bits, 64u);
    // jlha drops a last match that ends exactly on a byte boundary.
    EXPECT_FALSE(strict.ends_with_match && strict.data_bits % 8 == 0) << strict.data_bits;
    const auto decoded = testing::DecodeWithLibarchive(testing::WrapMember(sink.bytes, original));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.data == original);
}

constexpr LzSymbol kLongestRepeat{509, 0};   // 256 bytes at distance 1
constexpr LzSymbol kShortestRepeat{256, 0};  // 3 bytes at distance 1

TEST(BlockSplitter, RunJustPastAFullBlockStillEndsInALongBlock) {
    // Varied literals, then copies of one match: the block after the full one would
    // code one symbol in zero bits, 52 bits in all, and must be recoded. The literals before
    // move the start of that block through many bit alignments, some of which libarchive
    // cannot read.
    std::mt19937 rng(4);
    for (std::size_t literals = 1; literals <= 24; ++literals) {
        SCOPED_TRACE("literals " + std::to_string(literals));
        std::vector<LzSymbol> symbols;
        for (std::size_t i = 0; i < literals; ++i) {
            symbols.push_back({static_cast<std::uint16_t>(rng() % 256), 0});
        }
        symbols.insert(symbols.end(), 2 * kMaxBlockSymbols + 2 - literals, kShortestRepeat);
        ExpectDecodes(symbols);
    }
}

TEST(BlockSplitter, ShortLastBlockAfterAFullBlockOfLiterals) {
    std::mt19937 rng(5);
    for (std::size_t extra : {1u, 2u, 3u, 70u}) {
        SCOPED_TRACE("extra symbols " + std::to_string(extra));
        std::vector<LzSymbol> symbols;
        for (std::size_t i = 0; i < kMaxBlockSymbols + extra; ++i) {
            symbols.push_back({static_cast<std::uint16_t>(rng() % 256), 0});
        }
        ExpectDecodes(symbols);
    }
}

TEST(BlockSplitter, RunAfterVariedDataIsNotSplitIntoATinyBlock) {
    // A long run after varied data: a block of the run alone would cost 52 bits, too short to
    // be the last, so it stays with the block before.
    std::mt19937 rng(6);
    std::vector<LzSymbol> symbols;
    for (std::size_t i = 0; i < 3 * BlockSplitter::kChunkSymbols; ++i) {
        symbols.push_back({static_cast<std::uint16_t>(rng() % 200), 0});
    }
    symbols.insert(symbols.end(), 3 * BlockSplitter::kChunkSymbols, kLongestRepeat);
    ExpectDecodes(symbols);
}

TEST(BlockSplitter, NoStreamEndsWithAMatchOnAByteBoundary) {
    // Literals move the end of the stream through every bit alignment; each stream ends in a
    // match of one of these lengths (the shortest one is recoded as literals).
    std::mt19937 rng(7);
    for (const std::uint16_t last :
         {std::uint16_t{256}, std::uint16_t{257}, std::uint16_t{300}, std::uint16_t{509}}) {
        for (std::size_t literals = 1; literals <= 40; ++literals) {
            SCOPED_TRACE("last code " + std::to_string(last) + ", literals " +
                         std::to_string(literals));
            std::vector<LzSymbol> symbols;
            for (std::size_t i = 0; i < literals; ++i) {
                symbols.push_back({static_cast<std::uint16_t>(rng() % 256), 0});
            }
            symbols.push_back({last, 0});
            ExpectDecodes(symbols);
        }
    }
}

}  // namespace
}  // namespace morvik::archiver::lh5
