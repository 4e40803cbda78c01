#include "archiver/lh5/block_writer.h"

#include <gtest/gtest.h>

#include <ostream>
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

LzSymbol Literal(std::uint8_t b) {
    return {b, 0};
}
LzSymbol Copy(std::size_t length, std::size_t distance) {
    return {static_cast<std::uint16_t>(MatchSymbol(length)),
            static_cast<std::uint16_t>(distance - 1)};
}

// Blocks of hand-made symbols whose tables take the unusual forms. Each case ends in a block
// of literals and a match, as libarchive reads no block shorter than 64 bits at the end.
struct BlockCase {
    std::string name;
    std::vector<std::vector<LzSymbol>> blocks;
};

// Test names show the case; this keeps failure messages short too.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> Expand(const BlockCase& c) {
    std::vector<std::uint8_t> out;
    for (const auto& block : c.blocks) {
        for (const LzSymbol s : block) {
            if (s.code < 256) {
                out.push_back(static_cast<std::uint8_t>(s.code));
                continue;
            }
            const std::size_t from = out.size() - (s.offset + 1u);
            for (std::size_t i = 0; i < static_cast<std::size_t>(s.code) - 253; ++i) {
                out.push_back(out[from + i]);
            }
        }
    }
    return out;
}

BlockCase LiteralsOnly() {
    BlockCase c{"LiteralsOnlyHasNoPositions", {{}}};
    for (const char ch : std::string("no repeats in here, just literal bytes")) {
        c.blocks[0].push_back(Literal(static_cast<std::uint8_t>(ch)));
    }
    return c;
}

BlockCase SingleCSymbol() {
    // The second block codes one C symbol and one P symbol in zero bits each.
    return {"SingleCAndPSymbol",
            {{Literal('x'), Literal('y')}, std::vector<LzSymbol>(40, Copy(256, 1))}};
}

BlockCase SingleTSymbol() {
    // Two literals with equal lengths and no zero run: every T token is the same symbol.
    return {"SingleTSymbol", {{Literal(0), Literal(1), Literal(1), Literal(0)}}};
}

BlockCase OneLiteral() {
    return {"OneLiteral", {{Literal(0xA5)}}};
}

BlockCase FarAndLong() {
    // The longest match at the largest distance, then one at distance 1 and assorted ones.
    BlockCase c{"FarAndLongMatches", {{}, {}}};
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < 8192; ++i) {
        c.blocks[0].push_back(Literal(static_cast<std::uint8_t>(rng())));
    }
    c.blocks[1] = {Copy(256, 8192), Copy(3, 1), Copy(100, 4096),
                   Copy(17, 8191),  Literal(9), Copy(256, 2)};
    return c;
}

BlockCase ManySymbols() {
    BlockCase c{"FullBlockOfMixedSymbols", {{}}};
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < kMaxBlockSymbols; ++i) {
        if (i < 300 || rng() % 4 != 0) {
            c.blocks[0].push_back(Literal(static_cast<std::uint8_t>(rng() % 64)));
        } else {
            c.blocks[0].push_back(Copy(3 + rng() % 254, 1 + rng() % 300));
        }
    }
    return c;
}

class BlockWriterTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockWriterTest, DecodesAndMatchesPredictedSize) {
    BlockCase c = GetParam();
    c.blocks.push_back({Literal('e'), Literal('n'), Literal('d'), Copy(9, 2)});
    VectorSink sink;
    BitWriter out(sink);
    std::uint64_t bits = 0;
    for (const auto& block : c.blocks) {
        SymbolCounts counts;
        for (const LzSymbol s : block) {
            counts.Add(s);
        }
        bits += BlockBits(counts);
        WriteBlock(out, block, counts);
    }
    out.Finish();
    EXPECT_EQ(sink.bytes.size(), (bits + 7) / 8);
    EXPECT_EQ(out.bytes_written(), sink.bytes.size());

    const std::vector<std::uint8_t> original = Expand(c);
    const auto strict = testing::StrictDecode(sink.bytes, original.size());
    ASSERT_TRUE(strict.ok) << strict.error;
    EXPECT_EQ(strict.blocks, c.blocks.size());
    EXPECT_TRUE(strict.data == original);
    const auto decoded = testing::DecodeWithLibarchive(testing::WrapMember(sink.bytes, original));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.data, original);
}

INSTANTIATE_TEST_SUITE_P(Tables, BlockWriterTest,
                         ::testing::Values(LiteralsOnly(), SingleCSymbol(), SingleTSymbol(),
                                           OneLiteral(), FarAndLong(), ManySymbols()),
                         [](const auto& test_case) { return test_case.param.name; });

TEST(StrictDecoder, RejectsAMatchBeforeTheStart) {
    // libarchive (and lhasa) read such a match as spaces; 7-Zip calls it a data error. The
    // test decoder must catch it, or round trips of data starting with spaces prove nothing.
    VectorSink sink;
    BitWriter out(sink);
    const std::vector<LzSymbol> symbols{Literal(' '), Copy(3, 2), Literal('a'), Literal('b')};
    SymbolCounts counts;
    for (const LzSymbol s : symbols) {
        counts.Add(s);
    }
    WriteBlock(out, symbols, counts);
    out.Finish();
    const auto strict = testing::StrictDecode(sink.bytes, 6);
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(strict.error, "match before the start of the data");
}

}  // namespace
}  // namespace morvik::archiver::lh5
