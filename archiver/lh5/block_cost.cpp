#include "archiver/lh5/block_cost.h"

#include <cmath>

namespace morvik::archiver::lh5 {

namespace {

// Rough table prices in bits, from typical blocks: the symbol count and the T table, then
// per used C symbol, per run of unused C symbols and per used P symbol.
constexpr double kFixedBits = 16 + 60 + 9 + 4;
constexpr double kBitsPerUsedC = 4.0;
constexpr double kBitsPerZeroRun = 6.0;
constexpr double kBitsPerUsedP = 3.5;

double NLog2N(double n) {
    return n > 0 ? n * std::log2(n) : 0.0;
}

}  // namespace

double EstimateBlockBits(const SymbolCounts& counts) {
    double bits = kFixedBits;
    double total = 0;
    double sum = 0;
    bool in_zero_run = false;
    for (const std::uint32_t n : counts.c) {
        if (n != 0) {
            total += n;
            sum += NLog2N(n);
            bits += kBitsPerUsedC;
            in_zero_run = false;
        } else if (!in_zero_run) {
            bits += kBitsPerZeroRun;
            in_zero_run = true;
        }
    }
    bits += NLog2N(total) - sum;

    double p_total = 0;
    double p_sum = 0;
    for (int p = 0; p < kNumP; ++p) {
        const double n = counts.p[p];
        if (n != 0) {
            p_total += n;
            p_sum += NLog2N(n);
            bits += kBitsPerUsedP + n * (p >= 2 ? p - 1 : 0);
        }
    }
    bits += NLog2N(p_total) - p_sum;
    return bits;
}

}  // namespace morvik::archiver::lh5
