#include "archiver/lh5/cost_model.h"

#include <cmath>

namespace morvik::archiver::lh5 {

namespace {

// Added to every count so that unseen symbols get a high but finite cost.
constexpr double kPrior = 0.4;
// No estimate goes above this (bits); the longest code is 16 bits anyway.
constexpr double kMaxBits = 18.0;

std::uint32_t Units(double bits) {
    if (bits > kMaxBits) {
        bits = kMaxBits;
    }
    return static_cast<std::uint32_t>(std::lround(bits * CostModel::kScale));
}

int ExtraBits(int p) {
    return p >= 2 ? p - 1 : 0;
}

}  // namespace

CostModel::CostModel() {
    for (int i = 0; i < 256; ++i) {
        c_[i] = Units(8.5);
    }
    for (int i = 256; i < kNumC; ++i) {
        // Short matches are common, long ones rare.
        const int length = i - 253;
        c_[i] = Units(length < 10 ? 4.0 + (length - 3) * 0.5 : 8.0 + std::log2(length / 10.0));
    }
    for (int p = 0; p < kNumP; ++p) {
        p_[p] = Units(3.0 + ExtraBits(p));
    }
}

void CostModel::Learn(const SymbolCounts& counts) {
    double total = kPrior * kNumC;
    for (const std::uint32_t n : counts.c) {
        total += n;
    }
    for (int i = 0; i < kNumC; ++i) {
        c_[i] = Units(std::log2(total / (counts.c[i] + kPrior)));
    }
    double p_total = kPrior * kNumP;
    for (const std::uint32_t n : counts.p) {
        p_total += n;
    }
    for (int p = 0; p < kNumP; ++p) {
        p_[p] = Units(std::log2(p_total / (counts.p[p] + kPrior)) + ExtraBits(p));
    }
}

}  // namespace morvik::archiver::lh5
