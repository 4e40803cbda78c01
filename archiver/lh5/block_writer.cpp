#include "archiver/lh5/block_writer.h"

#include <array>
#include <cassert>

#include "archiver/lh5/code_lengths.h"

namespace morvik::archiver::lh5 {

namespace {

// T symbols with a meaning of their own in the C table; 3..18 stand for lengths 1..16.
constexpr int kTZero = 0;      // one length of 0
constexpr int kTShortRun = 1;  // 4 more bits x: 3 + x lengths of 0
constexpr int kTLongRun = 2;   // 9 more bits x: 20 + x lengths of 0
constexpr int kShortRunBits = 4;
constexpr int kLongRunBits = 9;
constexpr int kShortRunMin = 3;  // zero lengths
constexpr int kShortRunMax = 18;
constexpr int kLongRunMin = 20;
constexpr int kLongRunMax = kLongRunMin + (1 << kLongRunBits) - 1;
constexpr int kTSkipBits = 2;  // after the third T length: count of zero lengths skipped
constexpr int kTSkipFrom = 3;  // index of the first length the skip field can cover

struct Token {
    std::uint8_t symbol;  // T symbol
    std::uint16_t extra;  // run-length bits of symbols 1 and 2
};

// One table in the form it is written: lengths and codes, or the single symbol it codes in
// zero bits (single >= 0).
template <std::size_t N>
struct Table {
    std::array<std::uint8_t, N> lengths{};
    std::array<std::uint16_t, N> codes{};
    int single = -1;
    int count = 0;  // lengths sent: highest used symbol + 1
};

template <std::size_t N>
void BuildTable(Table<N>& table, const std::array<std::uint32_t, N>& freq) {
    LimitedCodeLengths(freq, kMaxCodeLength, table.lengths);
    int used = 0;
    int last = -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (freq[i] != 0) {
            ++used;
            last = static_cast<int>(i);
        }
    }
    // With nothing used (the P table of a block of literals) symbol 0 stands in.
    table.single = used <= 1 ? (last < 0 ? 0 : last) : -1;
    table.count = used <= 1 ? 0 : last + 1;
    CanonicalCodes(table.lengths, table.codes);
}

// The C lengths as T tokens; returns the number of tokens.
int TokenizeLengths(const Table<kNumC>& c, std::array<Token, kNumC>& tokens) {
    int n = 0;
    int i = 0;
    while (i < c.count) {
        if (c.lengths[i] != 0) {
            tokens[n++] = {static_cast<std::uint8_t>(c.lengths[i] + 2), 0};
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < c.count && c.lengths[i + run] == 0) {
            ++run;
        }
        i += run;
        while (run > 0) {
            if (run < kShortRunMin) {
                tokens[n++] = {kTZero, 0};
                run -= 1;
            } else if (run <= kShortRunMax) {
                tokens[n++] = {kTShortRun, static_cast<std::uint16_t>(run - kShortRunMin)};
                run = 0;
            } else if (run < kLongRunMin) {
                // 19 fits neither run form: one single zero, then a short run of 18.
                tokens[n++] = {kTZero, 0};
                run -= 1;
            } else {
                const int take = run < kLongRunMax ? run : kLongRunMax;
                tokens[n++] = {kTLongRun, static_cast<std::uint16_t>(take - kLongRunMin)};
                run -= take;
            }
        }
    }
    return n;
}

int TokenExtraBits(int symbol) {
    return symbol == kTShortRun ? kShortRunBits : symbol == kTLongRun ? kLongRunBits : 0;
}

// Bits of one length value in the T and P tables: 0..6 in three bits, longer in unary.
int LengthValueBits(int len) {
    return len < 7 ? 3 : len - 3;
}

void PutLengthValue(BitWriter& out, int len) {
    if (len < 7) {
        out.Put(static_cast<std::uint32_t>(len), 3);
    } else {
        out.Put(((1u << (len - 4)) - 1) << 1, len - 3);
    }
}

// Zero lengths covered by the T table's skip field.
template <std::size_t N>
int TSkip(const Table<N>& t) {
    int k = 0;
    while (k < (1 << kTSkipBits) - 1 && kTSkipFrom + k < t.count &&
           t.lengths[kTSkipFrom + k] == 0) {
        ++k;
    }
    return k;
}

struct BlockTables {
    Table<kNumC> c;
    Table<kNumT> t;
    Table<kNumP> p;
    std::array<Token, kNumC> tokens;
    int token_count = 0;
};

void BuildTables(BlockTables& tables, const SymbolCounts& counts) {
    BuildTable(tables.c, counts.c);
    BuildTable(tables.p, counts.p);
    std::array<std::uint32_t, kNumT> t_freq{};
    if (tables.c.single < 0) {
        tables.token_count = TokenizeLengths(tables.c, tables.tokens);
        for (int i = 0; i < tables.token_count; ++i) {
            ++t_freq[tables.tokens[i].symbol];
        }
    }
    BuildTable(tables.t, t_freq);
}

template <std::size_t N>
std::uint64_t LengthTableBits(const Table<N>& table, int count_bits, bool skip_field) {
    if (table.single >= 0) {
        return 2 * static_cast<std::uint64_t>(count_bits);
    }
    std::uint64_t bits = static_cast<std::uint64_t>(count_bits);
    for (int i = 0; i < table.count; ++i) {
        bits += static_cast<std::uint64_t>(LengthValueBits(table.lengths[i]));
    }
    if (skip_field && table.count >= kTSkipFrom) {
        bits += kTSkipBits;
        bits -= 3 * static_cast<std::uint64_t>(TSkip(table));  // skipped zeros cost 3 bits
    }
    return bits;
}

template <std::size_t N>
void PutLengthTable(BitWriter& out, const Table<N>& table, int count_bits, bool skip_field) {
    if (table.single >= 0) {
        out.Put(0, count_bits);
        out.Put(static_cast<std::uint32_t>(table.single), count_bits);
        return;
    }
    out.Put(static_cast<std::uint32_t>(table.count), count_bits);
    for (int i = 0; i < table.count; ++i) {
        PutLengthValue(out, table.lengths[i]);
        if (skip_field && i == kTSkipFrom - 1) {
            const int k = TSkip(table);
            out.Put(static_cast<std::uint32_t>(k), kTSkipBits);
            i += k;
        }
    }
}

}  // namespace

std::uint64_t BlockBits(const SymbolCounts& counts) {
    BlockTables tables;
    BuildTables(tables, counts);
    std::uint64_t bits = 16;  // symbol count
    if (tables.c.single >= 0) {
        bits += 2 * kTCountBits + 2 * kCCountBits;
    } else {
        bits += LengthTableBits(tables.t, kTCountBits, true) + kCCountBits;
        for (int i = 0; i < tables.token_count; ++i) {
            const int s = tables.tokens[i].symbol;
            bits += static_cast<std::uint64_t>(tables.t.lengths[s] + TokenExtraBits(s));
        }
    }
    bits += LengthTableBits(tables.p, kPCountBits, false);
    for (int i = 0; i < kNumC; ++i) {
        bits += std::uint64_t{counts.c[i]} * tables.c.lengths[i];
    }
    for (int i = 0; i < kNumP; ++i) {
        const int extra = i >= 2 ? i - 1 : 0;
        bits +=
            std::uint64_t{counts.p[i]} * static_cast<std::uint64_t>(tables.p.lengths[i] + extra);
    }
    return bits;
}

void WriteBlock(BitWriter& out, std::span<const LzSymbol> symbols, const SymbolCounts& counts) {
    assert(!symbols.empty() && symbols.size() <= kMaxBlockSymbols);
    assert(counts.symbols == symbols.size());
    BlockTables tables;
    BuildTables(tables, counts);

    out.Put(static_cast<std::uint32_t>(symbols.size()), 16);
    if (tables.c.single >= 0) {
        // The T table still comes first; readers expect "none, symbol 0" here.
        out.Put(0, kTCountBits);
        out.Put(0, kTCountBits);
        out.Put(0, kCCountBits);
        out.Put(static_cast<std::uint32_t>(tables.c.single), kCCountBits);
    } else {
        PutLengthTable(out, tables.t, kTCountBits, true);
        out.Put(static_cast<std::uint32_t>(tables.c.count), kCCountBits);
        for (int i = 0; i < tables.token_count; ++i) {
            const Token tok = tables.tokens[i];
            out.Put(tables.t.codes[tok.symbol], tables.t.lengths[tok.symbol]);
            if (const int extra = TokenExtraBits(tok.symbol); extra != 0) {
                out.Put(tok.extra, extra);
            }
        }
    }
    PutLengthTable(out, tables.p, kPCountBits, false);

    // Code and length of each C symbol packed in one word, likewise for P, so the loop
    // below does one table load per symbol.
    std::array<std::uint32_t, kNumC> c_word;
    for (int i = 0; i < kNumC; ++i) {
        c_word[i] = (std::uint32_t{tables.c.codes[i]} << 8) | tables.c.lengths[i];
    }
    std::array<std::uint32_t, kNumP> p_word;
    for (int i = 0; i < kNumP; ++i) {
        p_word[i] = (std::uint32_t{tables.p.codes[i]} << 8) | tables.p.lengths[i];
    }
    for (const LzSymbol s : symbols) {
        const std::uint32_t cw = c_word[s.code];
        out.Put(cw >> 8, static_cast<int>(cw & 0xFF));
        if (s.code >= 256) {
            const int p = OffsetSymbol(s.offset);
            const std::uint32_t pw = p_word[p];
            const int extra = p >= 2 ? p - 1 : 0;
            const std::uint32_t low = s.offset & ((1u << extra) - 1);
            out.Put(((pw >> 8) << extra) | low, static_cast<int>(pw & 0xFF) + extra);
        }
    }
}

}  // namespace morvik::archiver::lh5
