#include "archiver/lh5/lh5_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "archiver/archiver_test_support.h"
#include "archiver/crc16.h"
#include "archiver/external_tool.h"
#include "archiver/lh5/lzh_member.h"
#include "archiver/lh5/strict_decoder.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_header.h"

namespace morvik::archiver::lh5 {
namespace {

using testing::Bytes;

// Packed bytes handed out in pieces of a fixed size, so that every refill path is taken.
class PieceSource final : public ByteSource {
  public:
    PieceSource(const Bytes& data, std::size_t piece) : data_(data), piece_(piece) {}
    std::size_t Read(std::uint8_t* out, std::size_t n) override {
        const std::size_t take = std::min({n, piece_, data_.size() - at_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), take, out);
        at_ += take;
        return take;
    }

  private:
    const Bytes& data_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

class CollectingSink final : public ByteSink {
  public:
    void Write(const std::uint8_t* data, std::size_t n) override {
        if (throw_at_call_ != 0 && ++calls_ == throw_at_call_) {
            throw std::runtime_error("stopped");
        }
        ++writes;
        bytes.insert(bytes.end(), data, data + n);
    }
    void ThrowAtCall(int call) { throw_at_call_ = call; }

    Bytes bytes;
    int writes = 0;

  private:
    int throw_at_call_ = 0;
    int calls_ = 0;
};

struct Outcome {
    DecodeResult result;
    Bytes data;
    int writes = 0;
};

Outcome Decode(const Bytes& packed, std::uint64_t declared, Method method = Method::kLh5,
               std::size_t piece = std::size_t{64} << 10) {
    Lh5Decoder decoder;
    PieceSource in(packed, piece);
    CollectingSink out;
    Outcome o;
    o.result = decoder.Decode(method, in, out, declared);
    o.data = std::move(out.bytes);
    o.writes = out.writes;
    EXPECT_EQ(o.result.size, o.data.size());
    EXPECT_LE(o.data.size(), declared) << "more output than declared";
    return o;
}

Bytes Pattern(std::size_t n, std::size_t period) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>('a' + (i % period) * 7 % 26);
    }
    return b;
}

// Random bytes with a copy of an earlier stretch at a given distance: matches at the edge of
// the window and across the decoder's output pieces.
Bytes RepeatAt(std::size_t n, std::size_t distance, std::uint32_t seed) {
    Bytes b = testing::RandomBytes(n, seed);
    for (std::size_t i = distance; i < n; ++i) {
        if ((i / 4096) % 2 == 1) {
            b[i] = b[i - distance];
        }
    }
    return b;
}

struct RoundTripCase {
    std::string label;
    Bytes input;
    bool overlaps = false;  // the stream must hold a match longer than its distance
};

std::vector<RoundTripCase> RoundTripCases() {
    constexpr std::size_t kKiB = 1024;
    std::vector<RoundTripCase> all = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"two bytes", {0x00, 0xFF}},
        {"a run of one byte", Bytes(100 * kKiB, 0), true},
        {"a period of 3 bytes", Pattern(50 * kKiB, 3), true},
        {"a period of 9 bytes", Pattern(50 * kKiB, 9), true},
        {"text", testing::TextBytes(600 * kKiB, 7)},
        {"random", testing::RandomBytes(200 * kKiB, 8)},
        {"repeats at the window's distance", RepeatAt(100 * kKiB, 8 * kKiB, 9)},
    };
    // Binary: machine code, from the test program itself when it can be read.
    Bytes self;
    try {
        self = testing::ReadFileBytes("/proc/self/exe");
    } catch (const std::exception&) {
    }
    self.resize(std::min<std::size_t>(self.size(), 700 * kKiB));
    all.push_back({"binary", self});
    // Around the window, around the decoder's 256 KiB output piece and past 64 Ki symbols.
    for (const std::size_t n : {8 * kKiB - 1, 8 * kKiB, 8 * kKiB + 1, 256 * kKiB - 1, 256 * kKiB,
                                256 * kKiB + 1, 264 * kKiB + 3, 520 * kKiB}) {
        all.push_back({"text", testing::TextBytes(n, static_cast<std::uint32_t>(n))});
    }
    return all;
}

TEST(Lh5Decoder, DecodesTheEncodersOutputBack) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.label + ", " + std::to_string(c.input.size()) + " bytes");
        const Bytes packed = testing::Compress(c.input, 64 << 10);
        const testing::StrictDecoded strict = testing::StrictDecode(packed, c.input.size());
        ASSERT_TRUE(strict.ok) << strict.error;
        if (c.overlaps) {
            ASSERT_GT(strict.longest_match, strict.farthest_match);
        }
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64} << 10}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            const Outcome o = Decode(packed, c.input.size(), Method::kLh5, piece);
            EXPECT_TRUE(o.result.ok()) << o.result.why;
            EXPECT_TRUE(o.data == c.input);
        }
    }
}

TEST(Lh5Decoder, HandsTheSinkLargePieces) {
    const Bytes input = testing::TextBytes(std::size_t{1} << 20, 3);
    const Outcome o = Decode(testing::Compress(input, 64 << 10), input.size());
    ASSERT_TRUE(o.result.ok()) << o.result.why;
    EXPECT_TRUE(o.data == input);
    EXPECT_LE(o.writes, 5);  // 256 KiB pieces
}

TEST(Lh5Decoder, ASinkThatThrowsLeavesTheDecoderUsable) {
    const Bytes input = testing::TextBytes(std::size_t{1} << 20, 4);
    const Bytes packed = testing::Compress(input, 64 << 10);
    Lh5Decoder decoder;
    {
        PieceSource in(packed, 4096);
        CollectingSink out;
        out.ThrowAtCall(2);
        EXPECT_THROW(decoder.Decode(Method::kLh5, in, out, input.size()), std::runtime_error);
    }
    PieceSource in(packed, 4096);
    CollectingSink out;
    const DecodeResult r = decoder.Decode(Method::kLh5, in, out, input.size());
    EXPECT_TRUE(r.ok()) << r.why;
    EXPECT_TRUE(out.bytes == input);
}

TEST(Lh5Decoder, KnowsItsThreeMethods) {
    EXPECT_EQ(MethodFromId("-lh5-"), Method::kLh5);
    EXPECT_EQ(MethodFromId("-lh6-"), Method::kLh6);
    EXPECT_EQ(MethodFromId("-lh7-"), Method::kLh7);
    for (const char* other : {"-lh4-", "-lh0-", "-lhd-", "-lh5", "", "-LH5-"}) {
        EXPECT_FALSE(MethodFromId(other).has_value()) << other;
    }
}

// jlha's -lh6- and -lh7- members, decoded by us, equal what lhasa extracts from them.
TEST(Lh5Decoder, DecodesJlhaLh6AndLh7AsLhasaDoes) {
    MORVIK_REQUIRE_TOOL(jlha, "jlha");
    MORVIK_REQUIRE_TOOL(lhasa, "lhasa");
    testing::TempDir work;
    // Distances beyond 8 and 32 KiB, which only the larger windows reach.
    const std::vector<std::pair<std::string, Bytes>> inputs = {
        {"text.txt", testing::TextBytes(300000, 21)},
        {"far.bin", RepeatAt(200000, 48 * 1024, 22)},
        {"mid.bin", RepeatAt(150000, 20 * 1024, 23)},
        {"random.bin", testing::RandomBytes(70000, 24)},
        {"one.txt", testing::ToBytes("x")},
    };
    for (const auto& [name, data] : inputs) {
        testing::WriteFileBytes(work / name, data);
    }
    // far.bin compresses only where matches reach 48 KiB back; jlha stores what does not.
    const std::pair<const char*, std::vector<std::string>> methods[] = {
        {"6", {"text.txt", "mid.bin"}}, {"7", {"text.txt", "far.bin", "mid.bin"}}};
    for (const auto& [method, compressed] : methods) {
        const std::string id = std::string("-lh") + method + "-";
        SCOPED_TRACE(id);
        const std::string archive = work / (std::string("t") + method + ".lzh");
        std::vector<std::string> argv = {jlha, std::string("a2o") + method, archive};
        for (const auto& input : inputs) {
            argv.push_back(input.first);
        }
        const testing::ToolRun made = testing::RunTool(argv, work.path());
        ASSERT_EQ(made.exit_code, 0) << made.output;
        const std::string theirs = work / (std::string("lhasa") + method);
        ASSERT_TRUE(std::filesystem::create_directory(theirs));
        const testing::ToolRun extracted = testing::RunTool({lhasa, "x", archive}, theirs);
        ASSERT_EQ(extracted.exit_code, 0) << extracted.output;

        const Bytes bytes = testing::ReadFileBytes(archive);
        std::size_t at = 0;
        std::vector<std::string> decoded;
        while (at < bytes.size() && bytes[at] != 0) {
            const HeaderParse parse =
                ParseMemberHeader(std::span(bytes).subspan(at, bytes.size() - at));
            ASSERT_EQ(parse.status, HeaderStatus::kOk) << parse.error;
            const MemberHeader& m = parse.header;
            const std::string name(m.name.begin(), m.name.end());
            SCOPED_TRACE(name);
            const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at + m.header_size);
            const Bytes packed(begin, begin + static_cast<std::ptrdiff_t>(m.packed_size));
            at += m.header_size + m.packed_size;
            if (m.method == "-lh0-") {
                continue;  // jlha stores what does not compress
            }
            ASSERT_EQ(m.method, id);
            const Outcome o = Decode(packed, m.original_size, *MethodFromId(m.method), 4093);
            EXPECT_TRUE(o.result.ok()) << o.result.why;
            EXPECT_TRUE(o.data == testing::ReadFileBytes(theirs + "/" + name));
            EXPECT_EQ(Crc16(o.data), m.file_crc.value_or(0));
            decoded.push_back(name);
        }
        EXPECT_EQ(decoded, compressed);
    }
}

// An MSB-first bit stream written by hand, for streams our encoder never makes.
class Bits {
  public:
    Bits& Put(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits_.push_back(((value >> i) & 1) != 0);
        }
        return *this;
    }
    // A T or P length value.
    Bits& Length(int v) {
        if (v < 7) {
            return Put(static_cast<std::uint32_t>(v), 3);
        }
        for (int i = 0; i < v - 4; ++i) {
            Put(1, 1);
        }
        return Put(0, 1);
    }
    Bytes bytes() const {
        Bytes out((bits_.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits_.size(); ++i) {
            if (bits_[i]) {
                out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
            }
        }
        return out;
    }

  private:
    std::vector<bool> bits_;
};

// A block header whose C code has two symbols of one bit each: literal 0x00 is "0" and the
// match of length 3 (symbol 256) is "1". T codes them: symbol 2 (a run of 20 + 9 bits of
// zero lengths) is "0", symbol 3 (length 1) is "1". The P table is the single symbol p.
Bits TwoSymbolBlock(unsigned symbols, int p) {
    Bits b;
    b.Put(symbols, 16);
    b.Put(4, 5).Length(0).Length(0).Length(1).Put(0, 2).Length(1);  // T
    b.Put(257, 9).Put(1, 1).Put(0, 1).Put(255 - 20, 9).Put(1, 1);   // C
    b.Put(0, 4).Put(static_cast<std::uint32_t>(p), 4);              // P, -lh5-
    return b;
}

TEST(Lh5Decoder, HandMadeStreamsDecodeAsTheFormatSays) {
    // A literal, then a match of 3 at distance 1: four zero bytes, overlapping its own output.
    Bits ok = TwoSymbolBlock(2, 0);
    ok.Put(0, 1).Put(1, 1);
    const Outcome o = Decode(ok.bytes(), 4);
    EXPECT_TRUE(o.result.ok()) << o.result.why;
    EXPECT_EQ(o.data, Bytes(4, 0));

    // The single-symbol form of every table: T and C one symbol each, no bits per symbol.
    Bits single;
    single.Put(5, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('z', 9).Put(0, 4).Put(0, 4);
    const Outcome s = Decode(single.bytes(), 5);
    EXPECT_TRUE(s.result.ok()) << s.result.why;
    EXPECT_EQ(s.data, testing::ToBytes("zzzzz"));
}

struct HostileCase {
    const char* label;
    Bytes stream;
    std::uint64_t declared;
    DecodeStatus status;
    std::string why;
    std::size_t output;  // bytes the sink may have received
};

std::vector<HostileCase> HostileCases() {
    const auto header = [](unsigned n) {
        Bits b;
        b.Put(n, 16);
        return b;
    };
    std::vector<HostileCase> all;
    const std::string kBefore = "a match reaches before the start of the data";
    const std::string kPast = "it expands past its declared size";
    const std::string kShort = "the data ends early";
    const auto bad = [&all](const char* label, const char* why, const Bits& b) {
        all.push_back({label, b.bytes(), 100, DecodeStatus::kBadData, why, 0});
    };
    bad("a block of 0 symbols", "a block declares no symbols",
        header(0).Put(0, 5).Put(0, 5).Put(0, 9).Put(1, 9).Put(0, 8));
    bad("T over-subscribed", "a code table is over-subscribed",
        header(1).Put(3, 5).Length(1).Length(1).Length(1).Put(0, 2));
    bad("T incomplete", "a code table is incomplete",
        header(1).Put(3, 5).Length(1).Length(2).Length(0).Put(0, 2));
    bad("T of one code of length 1", "a table of one code is not in the single-symbol form",
        header(1).Put(1, 5).Length(1));
    bad("T length above 16", "a code length is above 16",
        header(1).Put(1, 5).Put(0x1FFF, 13).Put(0x3FF, 10));
    bad("T with 20 lengths", "a table has more lengths than symbols", header(1).Put(20, 5));
    bad("T single symbol 19", "a table's single symbol is out of range",
        header(1).Put(0, 5).Put(19, 5));
    bad("T skip past its end", "a run of zero lengths passes its table's end",
        header(1).Put(4, 5).Length(1).Length(2).Length(2).Put(2, 2).Length(0));
    bad("C with 511 lengths", "a table has more lengths than symbols",
        header(1).Put(0, 5).Put(3, 5).Put(511, 9));
    bad("C single symbol 510", "a table's single symbol is out of range",
        header(1).Put(0, 5).Put(0, 5).Put(0, 9).Put(510, 9));
    // T single symbol 3: every C length is 1 and costs no bits.
    bad("C over-subscribed", "a code table is over-subscribed",
        header(1).Put(0, 5).Put(3, 5).Put(3, 9));
    // T single symbol 1: every token is a run of 3 + 4 bits zeros.
    bad("C zero run past its end", "a run of zero lengths passes its table's end",
        header(1).Put(0, 5).Put(1, 5).Put(5, 9).Put(15, 4));
    bad("C run of 0 past its end", "a run of zero lengths passes its table's end",
        header(1).Put(0, 5).Put(2, 5).Put(19, 9).Put(0, 9));
    bad("P with 15 lengths", "a table has more lengths than symbols",
        header(1).Put(0, 5).Put(0, 5).Put(0, 9).Put(1, 9).Put(15, 4));
    bad("P single symbol 14", "a table's single symbol is out of range",
        header(1).Put(0, 5).Put(0, 5).Put(0, 9).Put(1, 9).Put(0, 4).Put(14, 4));
    {
        // A match from a P table without codes.
        Bits b = header(2);
        b.Put(4, 5).Length(0).Length(0).Length(1).Put(0, 2).Length(1);
        b.Put(257, 9).Put(1, 1).Put(0, 1).Put(255 - 20, 9).Put(1, 1);
        b.Put(1, 4).Length(0);
        b.Put(0, 1).Put(1, 1);
        bad("a match without position codes", "a symbol is read from a table without codes", b);
    }
    {
        Bits b = TwoSymbolBlock(1, 0);
        b.Put(1, 1);
        all.push_back(
            {"a match before any output", b.bytes(), 3, DecodeStatus::kBadReference, kBefore, 0});
    }
    {
        // p = 2 with extra bit 1: distance 4 after one byte.
        Bits b = TwoSymbolBlock(2, 2);
        b.Put(0, 1).Put(1, 1).Put(1, 1);
        all.push_back({"a match before the start of the data", b.bytes(), 4,
                       DecodeStatus::kBadReference, kBefore, 0});
    }
    {
        Bits b = TwoSymbolBlock(2, 0);
        b.Put(0, 1).Put(1, 1);
        all.push_back({"a literal past the declared size", b.bytes(), 1,
                       DecodeStatus::kPastDeclaredSize, kPast, 1});
        all.push_back({"a match past the declared size", b.bytes(), 2,
                       DecodeStatus::kPastDeclaredSize, kPast, 2});
        all.push_back({"data that ends before the declared size", b.bytes(), 5,
                       DecodeStatus::kTruncated, kShort, 0});
    }
    {
        Bits b = TwoSymbolBlock(3, 0);
        b.Put(0, 1).Put(1, 1);
        all.push_back(
            {"a block that ends early", b.bytes(), 100, DecodeStatus::kTruncated, kShort, 0});
    }
    return all;
}

TEST(Lh5Decoder, RefusesHostileStreams) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.label);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{64} << 10}) {
            const Outcome o = Decode(c.stream, c.declared, Method::kLh5, piece);
            EXPECT_EQ(o.result.status, c.status) << o.result.why;
            EXPECT_EQ(o.result.why, c.why);
            EXPECT_LE(o.data.size(), c.output);
        }
    }
}

// Extraction names the fault of a hostile member and leaves nothing of it behind.
TEST(Lh5Decoder, ExtractionRefusesHostileMembersAndLeavesNothing) {
    for (const HostileCase& c : HostileCases()) {
        if (c.status == DecodeStatus::kPastDeclaredSize) {
            continue;  // cut at the declared size; the CRC decides (tested with extraction)
        }
        SCOPED_TRACE(c.label);
        testing::TempDir work;
        const Bytes original(static_cast<std::size_t>(c.declared), 0);
        testing::WriteFileBytes(work / "a.lzh", testing::WrapMember(c.stream, original));
        testing::TempDir out;
        const ArchiveResult r = ExtractAll(work / "a.lzh", out.path());
        EXPECT_FALSE(r.ok());
        const std::string expected =
            c.status == DecodeStatus::kTruncated ? "its data is shorter than declared" : c.why;
        EXPECT_NE(r.reason.find("data.bin: the member is damaged (" + expected + ")"),
                  std::string::npos)
            << r.reason;
        EXPECT_TRUE(testing::ListDir(out.path()).empty());
    }
}

// Every cut of a real stream is refused as too short, and nothing past the cut comes out.
TEST(Lh5Decoder, RefusesEveryTruncation) {
    const Bytes input = testing::TextBytes(20000, 11);
    const Bytes packed = testing::Compress(input, 64 << 10);
    ASSERT_GT(packed.size(), 100u);
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
        const Outcome o = Decode(part, input.size(), Method::kLh5, 13);
        ASSERT_EQ(o.result.status, DecodeStatus::kTruncated) << o.result.why;
        ASSERT_TRUE(std::equal(o.data.begin(), o.data.end(), input.begin()));
    }
}

// A member that declares less than its data holds is cut at the declared size and reported;
// one that expands without end stops there too.
TEST(Lh5Decoder, StopsAtTheDeclaredSize) {
    struct Case {
        const char* label;
        Bytes input;
        std::uint64_t declared;
    };
    const Case cases[] = {
        {"text declared short", testing::TextBytes(100000, 12), 1000},
        {"text declared one byte short", testing::TextBytes(100000, 13), 99999},
        {"8 MiB of zeros declared as 100 bytes", Bytes(std::size_t{8} << 20, 0), 100},
        {"declared empty", testing::TextBytes(5000, 14), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome o = Decode(testing::Compress(c.input, 64 << 10), c.declared);
        if (c.declared == 0) {
            EXPECT_TRUE(o.result.ok());  // nothing to decode: the data is not read
        } else {
            EXPECT_EQ(o.result.status, DecodeStatus::kPastDeclaredSize) << o.result.why;
        }
        ASSERT_EQ(o.data.size(), c.declared);
        EXPECT_TRUE(std::equal(o.data.begin(), o.data.end(), c.input.begin()));
    }
}

}  // namespace
}  // namespace morvik::archiver::lh5
