// The decoder keeps the bit reader's state in locals inside the symbol loop: the output is
// written through a byte pointer, which may alias anything, so state kept in members would be
// stored and reloaded around every output byte.

#include "archiver/lh5/lh5_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "archiver/lh5/lh5_params.h"

namespace morvik::archiver::lh5 {

namespace {

constexpr std::size_t kInputBuffer = std::size_t{64} << 10;    // bytes read from the source at once
constexpr std::size_t kLargestWindow = std::size_t{64} << 10;  // bytes, -lh7-
constexpr std::size_t kOutputChunk = std::size_t{256} << 10;   // bytes handed to the sink at once
// A match is copied 8 bytes at a time and may write up to 7 bytes past its end.
constexpr std::size_t kCopySlack = 8;
constexpr std::size_t kWindowBuffer = kLargestWindow + kOutputChunk + kMaxMatch + kCopySlack;

constexpr int kMaxNumP = 17;  // -lh7-

struct MethodParams {
    std::size_t window;  // bytes; also the largest distance the position codes can express
    int num_p;           // position symbols: bit lengths 0..num_p-1 of (distance - 1)
    int p_count_bits;    // width of the P table's count field
};

constexpr MethodParams ParamsOf(Method method) {
    switch (method) {
        case Method::kLh6:
            return {std::size_t{32} << 10, 16, 5};
        case Method::kLh7:
            return {std::size_t{64} << 10, 17, 5};
        case Method::kLh5:
            break;
    }
    return {kWindowSize, kNumP, kPCountBits};
}

struct Failure {
    DecodeStatus status;
    const char* why;
};

[[noreturn]] void Fail(DecodeStatus status, const char* why) {
    throw Failure{status, why};
}

// MSB-first bit buffer: the next bit is bit 63 of `bits`; `count` bits of it are real data and
// everything below them is zero, so peeking past the end of the data reads zeros and the
// overrun shows as a negative count.
struct BitBuffer {
    std::uint64_t bits = 0;
    int count = 0;
    const std::uint8_t* pos = nullptr;
    const std::uint8_t* end = nullptr;

    // Tops the buffer up to 56..63 bits with one unaligned load; false when fewer than 8
    // input bytes are buffered.
    bool FastRefill() {
        if (end - pos < 8) {
            return false;
        }
        std::uint64_t word = 0;
        std::memcpy(&word, pos, sizeof word);
        if constexpr (std::endian::native == std::endian::little) {
            word = __builtin_bswap64(word);  // the stream is MSB-first
        }
        bits |= word >> count;
        pos += (63 - count) >> 3;
        count |= 56;
        return true;
    }
    // n is 1..32.
    std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(bits >> (64 - n)); }
    // n is 0..32.
    void Consume(int n) {
        bits <<= n;
        count -= n;
    }
    std::uint32_t Take(int n) {
        const std::uint32_t v = Peek(n);
        Consume(n);
        return v;
    }
};

// A canonical Huffman code: a primary table indexed by the next kBits bits for codes up to
// kBits long, and a search by length for the rare longer ones.
template <int kSymbols, int kBits>
class HuffmanTable {
  public:
    using Lengths = std::array<std::uint8_t, kSymbols>;

    // Lengths are 0..16; at least two must be used and form a complete code, or none.
    void Build(const Lengths& lengths) {
        std::array<std::uint32_t, kMaxCodeLength + 1> count{};
        int used = 0;
        for (const std::uint8_t len : lengths) {
            if (len > 0) {
                ++count[len];
                ++used;
            }
        }
        primary_.fill(kLong);
        empty_ = used == 0;
        if (empty_) {
            return;  // allowed until a symbol is decoded from it (the P table of literals)
        }
        std::uint32_t kraft = 0;  // in units of 2^-16
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            kraft += count[static_cast<std::size_t>(len)] << (kMaxCodeLength - len);
        }
        if (used == 1) {
            Fail(DecodeStatus::kBadData, "a table of one code is not in the single-symbol form");
        }
        if (kraft > (1u << kMaxCodeLength)) {
            Fail(DecodeStatus::kBadData, "a code table is over-subscribed");
        }
        if (kraft < (1u << kMaxCodeLength)) {
            Fail(DecodeStatus::kBadData, "a code table is incomplete");
        }
        std::array<std::uint32_t, kMaxCodeLength + 1> next{};
        std::array<int, kMaxCodeLength + 1> slot{};
        std::uint32_t code = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            const auto l = static_cast<std::size_t>(len);
            next[l] = code;
            slot[l] = index;
            base_[l] = index - static_cast<int>(code);
            index += static_cast<int>(count[l]);
            code += count[l];
            limit_[l] = code << (kMaxCodeLength - len);
            code <<= 1;
        }
        for (int s = 0; s < kSymbols; ++s) {
            const int len = lengths[static_cast<std::size_t>(s)];
            if (len == 0) {
                continue;
            }
            const auto l = static_cast<std::size_t>(len);
            sorted_[static_cast<std::size_t>(slot[l]++)] = static_cast<std::uint16_t>(s);
            const std::uint32_t c = next[l]++;
            if (len <= kBits) {
                const std::size_t first = std::size_t{c} << (kBits - len);
                const auto entry = static_cast<std::uint16_t>(s | (len << kLengthShift));
                std::fill_n(primary_.begin() + static_cast<std::ptrdiff_t>(first),
                            std::size_t{1} << (kBits - len), entry);
            }
        }
    }

    // The single-symbol form: the symbol costs no bits.
    void BuildSingle(int symbol) {
        primary_.fill(static_cast<std::uint16_t>(symbol));
        empty_ = false;
    }

    int Decode(BitBuffer& b) const {
        const std::uint16_t e = primary_[b.Peek(kBits)];
        if ((e & kLong) == 0) [[likely]] {
            b.Consume(e >> kLengthShift);
            return e & kSymbolMask;
        }
        const int r = LongCode(b.Peek(kMaxCodeLength));
        b.Consume(r >> kLengthShift);
        return r & kSymbolMask;
    }

  private:
    static constexpr std::uint16_t kLong = 0x8000;  // a longer code, or a table without codes
    static constexpr int kLengthShift = 10;
    static constexpr int kSymbolMask = (1 << kLengthShift) - 1;

    // The symbol and length of a code longer than kBits, from the next 16 bits.
    int LongCode(std::uint32_t top) const {
        if (empty_) {
            Fail(DecodeStatus::kBadData, "a symbol is read from a table without codes");
        }
        for (int len = kBits + 1; len <= kMaxCodeLength; ++len) {
            const auto l = static_cast<std::size_t>(len);
            if (top < limit_[l]) {
                const int index = base_[l] + static_cast<int>(top >> (kMaxCodeLength - len));
                return sorted_[static_cast<std::size_t>(index)] | (len << kLengthShift);
            }
        }
        // A complete code ends at 2^16 exactly, so the search above always finds its length.
        Fail(DecodeStatus::kBadData, "a code table is incomplete");
    }

    std::array<std::uint16_t, std::size_t{1} << kBits> primary_{};
    std::array<std::uint32_t, kMaxCodeLength + 1> limit_{};  // first code after length, << (16-len)
    std::array<int, kMaxCodeLength + 1> base_{};  // index in sorted_ of a code of length, minus it
    std::array<std::uint16_t, kSymbols> sorted_{};  // symbols by length, then by value
    bool empty_ = true;
};

// Primary table widths in bits: wide enough for nearly every code of a real block, small
// enough to build for every block of a small member.
using CTable = HuffmanTable<kNumC, 12>;
using TTable = HuffmanTable<kNumT, 8>;
using PTable = HuffmanTable<kMaxNumP, 9>;

void CopyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length) {
    const std::uint8_t* src = dst - distance;
    if (distance >= 8) {
        // Each 8-byte piece reads only bytes written before it.
        std::uint8_t* const end = dst + length;
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            dst[i] = src[i];
        }
    }
}

class MemberDecoder {
  public:
    MemberDecoder(const MethodParams& params, ByteSource& in, ByteSink& out, std::uint64_t declared,
                  std::uint8_t* input, std::uint8_t* window)
        : params_(params),
          in_(in),
          out_(out),
          declared_(declared),
          left_(declared),
          input_(input),
          window_(window),
          flush_at_(params.window + kOutputChunk) {
        bits_.pos = input_;
        bits_.end = input_;
    }

    DecodeResult Decode() {
        try {
            while (left_ > 0) {
                const unsigned n = Bits(16);
                if (n == 0) {
                    Fail(DecodeStatus::kBadData, "a block declares no symbols");
                }
                ReadLengthTable(t_, kTCountBits, kNumT, true);
                ReadCTable();
                ReadLengthTable(p_, params_.p_count_bits, params_.num_p, false);
                if (bits_.count < 0) {
                    Fail(DecodeStatus::kTruncated, "the data ends early");
                }
                DecodeSymbols(n);
            }
            Flush();
            return {DecodeStatus::kOk, "", handed_};
        } catch (const Failure& f) {
            if (f.status == DecodeStatus::kPastDeclaredSize) {
                Flush();  // the declared bytes are whole; the caller's CRC judges them
                return {f.status, f.why, handed_};
            }
            if (bits_.count < 0) {
                return {DecodeStatus::kTruncated, "the data ends early", handed_};
            }
            return {f.status, f.why, handed_};
        }
    }

  private:
    void DecodeSymbols(unsigned n) {
        BitBuffer b = bits_;
        std::uint8_t* const win = window_;
        std::size_t pos = pos_;
        std::uint64_t left = left_;
        const auto sync = [&] {
            bits_ = b;
            pos_ = pos;
            left_ = left;
        };
        for (unsigned k = 0; k < n; ++k) {
            if (left == 0) {
                sync();
                Fail(DecodeStatus::kPastDeclaredSize, "it expands past its declared size");
            }
            if (!b.FastRefill()) {
                bits_ = b;
                RefillSlow();
                b = bits_;
            }
            const int symbol = c_.Decode(b);
            if (symbol < 256) {
                if (b.count < 0) {
                    sync();
                    Fail(DecodeStatus::kTruncated, "the data ends early");
                }
                win[pos++] = static_cast<std::uint8_t>(symbol);
                --left;
            } else {
                const auto length = static_cast<std::size_t>(symbol - 253);
                const int p = p_.Decode(b);
                std::size_t distance = 1 + static_cast<std::size_t>(p);
                if (p >= 2) {
                    distance = 1 + ((std::size_t{1} << (p - 1)) | b.Take(p - 1));
                }
                if (b.count < 0) {
                    sync();
                    Fail(DecodeStatus::kTruncated, "the data ends early");
                }
                if (distance > declared_ - left) {
                    sync();
                    Fail(DecodeStatus::kBadReference,
                         "a match reaches before the start of the data");
                }
                if (length > left) {
                    CopyMatch(win + pos, distance, static_cast<std::size_t>(left));
                    pos += static_cast<std::size_t>(left);
                    left = 0;
                    sync();
                    Fail(DecodeStatus::kPastDeclaredSize, "it expands past its declared size");
                }
                CopyMatch(win + pos, distance, length);
                pos += length;
                left -= length;
            }
            if (pos >= flush_at_) {
                sync();
                Flush();
                pos = pos_;
            }
        }
        sync();
    }

    // Hands the new output to the sink; past the flush mark, keeps only the window.
    void Flush() {
        if (pos_ > emitted_) {
            const std::size_t n = pos_ - emitted_;
            handed_ += n;
            out_.Write(window_ + emitted_, n);
        }
        emitted_ = pos_;
        if (pos_ >= flush_at_) {
            std::memmove(window_, window_ + pos_ - params_.window, params_.window);
            pos_ = params_.window;
            emitted_ = pos_;
        }
    }

    void RefillSlow() {
        BitBuffer& b = bits_;
        if (b.count < 0) {
            return;  // already past the end
        }
        if (b.end - b.pos < 8 && !eof_) {
            const auto kept = static_cast<std::size_t>(b.end - b.pos);
            std::memmove(input_, b.pos, kept);
            b.pos = input_;
            b.end = input_ + kept;
            while (b.end - input_ < 8 && !eof_) {
                const auto room = kInputBuffer - static_cast<std::size_t>(b.end - input_);
                const std::size_t got = std::min(in_.Read(input_ + (b.end - input_), room), room);
                if (got == 0) {
                    eof_ = true;
                }
                b.end += got;
            }
        }
        if (b.FastRefill()) {
            return;
        }
        while (b.count <= 55 && b.pos < b.end) {
            b.bits |= std::uint64_t{*b.pos++} << (56 - b.count);
            b.count += 8;
        }
    }

    // n is 1..16.
    unsigned Bits(int n) {
        if (!bits_.FastRefill()) {
            RefillSlow();
        }
        return bits_.Take(n);
    }

    // A T or P length: 0..6 in three bits, 7 and up as that many minus 4 one-bits and a zero.
    std::uint8_t LengthValue() {
        unsigned v = Bits(3);
        if (v == 7) {
            while (Bits(1) == 1) {
                if (++v > kMaxCodeLength) {
                    Fail(DecodeStatus::kBadData, "a code length is above 16");
                }
            }
        }
        return static_cast<std::uint8_t>(v);
    }

    template <class Table>
    void ReadLengthTable(Table& table, int count_bits, int max_n, bool skip_field) {
        const int n = static_cast<int>(Bits(count_bits));
        if (n == 0) {
            const int single = static_cast<int>(Bits(count_bits));
            if (single >= max_n) {
                Fail(DecodeStatus::kBadData, "a table's single symbol is out of range");
            }
            table.BuildSingle(single);
            return;
        }
        if (n > max_n) {
            Fail(DecodeStatus::kBadData, "a table has more lengths than symbols");
        }
        typename Table::Lengths lengths{};
        for (int i = 0; i < n; ++i) {
            lengths[static_cast<std::size_t>(i)] = LengthValue();
            if (skip_field && i == 2) {
                const int skip = static_cast<int>(Bits(2));
                if (skip > n - 3) {
                    Fail(DecodeStatus::kBadData, "a run of zero lengths passes its table's end");
                }
                i += skip;
            }
        }
        table.Build(lengths);
    }

    void ReadCTable() {
        const int n = static_cast<int>(Bits(kCCountBits));
        if (n == 0) {
            const int single = static_cast<int>(Bits(kCCountBits));
            if (single >= kNumC) {
                Fail(DecodeStatus::kBadData, "a table's single symbol is out of range");
            }
            c_.BuildSingle(single);
            return;
        }
        if (n > kNumC) {
            Fail(DecodeStatus::kBadData, "a table has more lengths than symbols");
        }
        CTable::Lengths lengths{};
        int i = 0;
        while (i < n) {
            if (!bits_.FastRefill()) {
                RefillSlow();
            }
            const int token = t_.Decode(bits_);
            int zeros = 0;
            if (token == 0) {
                zeros = 1;
            } else if (token == 1) {
                zeros = 3 + static_cast<int>(Bits(4));
            } else if (token == 2) {
                zeros = 20 + static_cast<int>(Bits(9));
            } else {
                lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(token - 2);
                continue;
            }
            if (zeros > n - i) {
                Fail(DecodeStatus::kBadData, "a run of zero lengths passes its table's end");
            }
            i += zeros;
        }
        c_.Build(lengths);
    }

    const MethodParams params_;
    ByteSource& in_;
    ByteSink& out_;
    const std::uint64_t declared_;
    std::uint64_t left_;  // bytes still to come before the declared size
    std::uint64_t handed_ = 0;
    std::uint8_t* const input_;
    std::uint8_t* const window_;
    const std::size_t flush_at_;  // output position in window_ at which it goes to the sink
    std::size_t pos_ = 0;         // next output position in window_
    std::size_t emitted_ = 0;     // window_ before this has gone to the sink
    BitBuffer bits_;
    bool eof_ = false;
    TTable t_;
    CTable c_;
    PTable p_;
};

}  // namespace

std::optional<Method> MethodFromId(std::string_view id) {
    if (id == "-lh5-") {
        return Method::kLh5;
    }
    if (id == "-lh6-") {
        return Method::kLh6;
    }
    if (id == "-lh7-") {
        return Method::kLh7;
    }
    return std::nullopt;
}

Lh5Decoder::Lh5Decoder() : input_(kInputBuffer), window_(kWindowBuffer) {}

Lh5Decoder::~Lh5Decoder() = default;

DecodeResult Lh5Decoder::Decode(Method method, ByteSource& in, ByteSink& out,
                                std::uint64_t declared) {
    MemberDecoder member(ParamsOf(method), in, out, declared, input_.data(), window_.data());
    return member.Decode();
}

}  // namespace morvik::archiver::lh5
