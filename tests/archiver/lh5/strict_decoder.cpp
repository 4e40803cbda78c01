/*
 * Decodes a packed stream block by block and stops at the first broken rule. One BitReader
 * position runs through everything, so the reads must happen in stream order: the symbol count,
 * the T table, the C table coded with T, the P table, then the symbols. Each helper throws Bad on
 * a violation, and StrictDecode turns that into the error text of its result. Tables last for one
 * block, while the output is shared by all blocks and serves as the match window.
 */
#include "archiver/lh5/strict_decoder.h"

#include <array>
#include <stdexcept>

namespace morvik::archiver::testing {

namespace {

struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Bits come from the top of each byte down: the byte 0xA0 yields 1, 0, 1 and then zeros. The
    // end is checked for each bit, so a truncated stream throws instead of reading outside the
    // span.
    unsigned Bit() {
        if (pos_ >= bytes_.size() * 8) {
            throw Bad("read past the end of the data");
        }
        const unsigned bit = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return bit;
    }
    unsigned Bits(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) {
            v = (v << 1) | Bit();
        }
        return v;
    }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return bytes_.size() * 8; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A canonical code read back from its lengths, or the single symbol it codes in zero bits.
class Code {
  public:
    Code(std::vector<int> lengths, const char* what) : single_(-1) {
        std::array<int, 17> count{};
        int used = 0;
        for (const int len : lengths) {
            if (len > 16) {
                throw Bad(std::string(what) + ": code length above 16");
            }
            if (len > 0) {
                ++count[static_cast<std::size_t>(len)];
                ++used;
            }
        }
        // The sum below would refuse these as well, since a lone code reaches at most half of the
        // full value; testing here gives the case its own message.
        if (used < 2) {
            throw Bad(std::string(what) + ": fewer than two codes outside the single form");
        }
        // Kraft sum in units of 1/65536: a code of length len takes 2^(16 - len) of them. Lengths
        // 1, 2, 2 give 32768 + 16384 + 16384 = 65536, exactly complete. A smaller sum leaves bit
        // patterns without a symbol, a larger one makes codes collide.
        long kraft = 0;
        for (int len = 1; len <= 16; ++len) {
            kraft += static_cast<long>(count[static_cast<std::size_t>(len)]) << (16 - len);
        }
        if (kraft != 1L << 16) {
            throw Bad(std::string(what) + ": code is not complete");
        }
        // Codes of one length are consecutive and go to symbols in ascending order, so the first
        // code, the count and an offset into sorted_ describe each length. Lengths 1, 2, 2 for
        // symbols 0, 1, 2 give the codes 0, 10 and 11: first_[2] is (0 + 1) << 1 = 2 and
        // offset_[2] is 1.
        int code = 0;
        for (int len = 1; len <= 16; ++len) {
            first_[static_cast<std::size_t>(len)] = code;
            offset_[static_cast<std::size_t>(len)] = static_cast<int>(sorted_.size());
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == len) {
                    sorted_.push_back(static_cast<int>(s));
                }
            }
            count_[static_cast<std::size_t>(len)] = count[static_cast<std::size_t>(len)];
            code = (code + count[static_cast<std::size_t>(len)]) << 1;
        }
    }
    explicit Code(int single) : single_(single) {}

    int Decode(BitReader& in) const {
        if (single_ >= 0) {
            return single_;
        }
        int code = 0;
        for (std::size_t len = 1; len <= 16; ++len) {
            code |= static_cast<int>(in.Bit());
            // The difference cannot be negative: a code that failed the test at the shorter length
            // lies past that length's last code, so after the shift it is at least first_[len].
            // With lengths 1, 2, 2 the bits 1, 0 fail at length 1, then give 2 - 2 = 0 and select
            // sorted_[1].
            if (code - first_[len] < count_[len]) {
                return sorted_[static_cast<std::size_t>(offset_[len] + code - first_[len])];
            }
            code <<= 1;
        }
        throw Bad("no such code");
    }

  private:
    int single_;
    std::array<int, 17> first_{};
    std::array<int, 17> count_{};
    std::array<int, 17> offset_{};
    std::vector<int> sorted_;
};

// Values 0 to 6 take three bits. From 7 on, each further 1 bit adds one and a 0 bit ends the
// value, so 111 0 is 7 and 111 110 is 9.
int LengthValue(BitReader& in) {
    int v = static_cast<int>(in.Bits(3));
    if (v == 7) {
        while (in.Bit() == 1) {
            if (++v > 16) {
                throw Bad("length value above 16");
            }
        }
    }
    return v;
}

// The T or P table: count_bits for n, then n length values; the T table skips after three.
Code ReadLengthTable(BitReader& in, int count_bits, int max_n, bool skip_field, const char* what) {
    const int n = static_cast<int>(in.Bits(count_bits));
    if (n == 0) {
        const int single = static_cast<int>(in.Bits(count_bits));
        if (single >= max_n) {
            throw Bad(std::string(what) + ": single symbol out of range");
        }
        return Code(single);
    }
    if (n > max_n) {
        throw Bad(std::string(what) + ": too many lengths");
    }
    std::vector<int> lengths(static_cast<std::size_t>(max_n), 0);
    for (int i = 0; i < n; ++i) {
        lengths[static_cast<std::size_t>(i)] = LengthValue(in);
        // The two-bit field follows the third length even when n is 3, where only 0 is accepted.
        // Skipped entries keep the length 0 they were filled with: with n = 6 and k = 3, entries 3
        // to 5 stay unused and the loop ends.
        if (skip_field && i == 2) {
            const int k = static_cast<int>(in.Bits(2));
            if (k > n - 3) {
                throw Bad(std::string(what) + ": skip past the end");
            }
            i += k;
        }
    }
    return Code(lengths, what);
}

Code ReadCTable(BitReader& in, const Code& t) {
    const int n = static_cast<int>(in.Bits(9));
    if (n == 0) {
        const int single = static_cast<int>(in.Bits(9));
        if (single >= 510) {
            throw Bad("C: single symbol out of range");
        }
        return Code(single);
    }
    if (n > 510) {
        throw Bad("C: too many lengths");
    }
    std::vector<int> lengths(510, 0);
    int i = 0;
    while (i < n) {
        // T symbols 0 to 2 stand for runs of unused C symbols: one, 3 to 18, or 20 to 531. Symbols
        // 3 to 18 give the lengths 1 to 16. Each token moves i forward by at least one, so the
        // loop ends even when T is a single symbol that takes no bits.
        const int token = t.Decode(in);
        int zeros = 0;
        if (token == 0) {
            zeros = 1;
        } else if (token == 1) {
            zeros = 3 + static_cast<int>(in.Bits(4));
        } else if (token == 2) {
            zeros = 20 + static_cast<int>(in.Bits(9));
        } else {
            lengths[static_cast<std::size_t>(i++)] = token - 2;
            continue;
        }
        if (i + zeros > n) {
            throw Bad("C: zero run past the end");
        }
        i += zeros;
    }
    return Code(lengths, "C");
}

}  // namespace

StrictDecoded StrictDecode(std::span<const std::uint8_t> packed, std::size_t original_size) {
    StrictDecoded result;
    BitReader in(packed);
    try {
        // An original size of 0 reads no block, so only empty packed data is then accepted.
        // Otherwise the output must reach the size exactly at the end of a block, because all n
        // symbols are decoded before this test runs again.
        while (result.data.size() < original_size) {
            const std::size_t block_start = in.pos();
            const unsigned n = in.Bits(16);
            if (n == 0) {
                throw Bad("block of 0 symbols");
            }
            const Code t = ReadLengthTable(in, 5, 19, true, "T");
            const Code c = ReadCTable(in, t);
            const Code p = ReadLengthTable(in, 4, 14, false, "P");
            for (unsigned k = 0; k < n; ++k) {
                const int sym = c.Decode(in);
                result.ends_with_match = sym >= 256;
                if (sym < 256) {
                    result.data.push_back(static_cast<std::uint8_t>(sym));
                } else {
                    // Symbols 256 to 509 stand for match lengths 3 to 256.
                    const std::size_t length = static_cast<std::size_t>(sym) - 253;
                    const int bits = p.Decode(in);
                    // The P symbol is the bit width of v, whose leading 1 is implied: 5 means 16
                    // plus four more bits, so v is 16 to 31 and the distance 17 to 32. The symbols
                    // 0 and 1 are v itself and need no extra bits.
                    const std::size_t v = bits < 2
                                              ? static_cast<std::size_t>(bits)
                                              : (std::size_t{1} << (bits - 1)) + in.Bits(bits - 1);
                    const std::size_t distance = v + 1;
                    if (distance > result.data.size()) {
                        throw Bad("match before the start of the data");
                    }
                    if (distance > 8192) {
                        throw Bad("match beyond the window");
                    }
                    // Copied byte by byte because a match may overlap its own output: distance 1
                    // and length 5 repeat the last byte five times. The index follows the growing
                    // size, so it stays distance bytes behind the end.
                    for (std::size_t i = 0; i < length; ++i) {
                        result.data.push_back(result.data[result.data.size() - distance]);
                    }
                    result.longest_match = std::max(result.longest_match, length);
                    result.farthest_match = std::max(result.farthest_match, distance);
                }
                // Checked after every symbol, so corrupt data can overshoot by one match at most
                // before it is refused.
                if (result.data.size() > original_size) {
                    throw Bad("more output than the original size");
                }
            }
            ++result.blocks;
            result.last_block_bits = in.size() - block_start;
        }
        // Taken before the padding is read, as those reads advance the position too.
        result.data_bits = in.pos();
        if (in.size() - in.pos() >= 8) {
            throw Bad("bytes left after the data");
        }
        while (in.pos() < in.size()) {
            if (in.Bit() != 0) {
                throw Bad("padding is not zero");
            }
        }
        result.ok = true;
    } catch (const Bad& e) {
        // The output and figures gathered before the failure stay in the result. Exceptions other
        // than Bad pass through to the caller.
        result.error = e.what();
    }
    return result;
}

}  // namespace morvik::archiver::testing
