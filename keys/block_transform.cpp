#include "keys/block_transform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// The block loops reverse bytes, which the x86-64 baseline (SSE2) cannot do in vector
// registers; byte shuffles arrived with SSSE3. Build the loops for the wider instruction sets
// too and let the loader pick the best one for the processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MORVIK_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define MORVIK_VECTOR_CLONES
#endif

namespace morvik::keys {

namespace {

std::string_view UpToNul(std::string_view key) {
    return key.substr(0, std::min(key.find('\0'), key.size()));
}

// Adds (sign +1) or subtracts (sign -1) the key cycle k[0] .. k[L-1], 0 over the block.
// The cycle is L + 1 long and its last byte adds nothing, so the inner loop runs over the
// key bytes only and has no branch.
void ApplyKeyCycle(std::span<std::uint8_t> block, std::string_view key, int sign) {
    const std::string_view k = UpToNul(key);
    const std::size_t period = k.size() + 1;
    for (std::size_t start = 0; start < block.size(); start += period) {
        const std::size_t count = std::min(k.size(), block.size() - start);
        std::uint8_t* part = block.data() + start;
        for (std::size_t j = 0; j < count; ++j) {
            part[j] = static_cast<std::uint8_t>(part[j] + sign * static_cast<std::uint8_t>(k[j]));
        }
    }
}

}  // namespace

void EncryptBlock(std::span<std::uint8_t> block, std::string_view key) {
    std::reverse(block.begin(), block.end());
    ApplyKeyCycle(block, key, +1);
}

void DecryptBlock(std::span<std::uint8_t> block, std::string_view key) {
    ApplyKeyCycle(block, key, -1);
    std::reverse(block.begin(), block.end());
}

BlockKey::BlockKey(std::string_view key) {
    // The key stream is the transform of a block of zeros, before the reversal.
    ApplyKeyCycle(stream_, key, +1);
}

MORVIK_VECTOR_CLONES void BlockKey::Encrypt(const std::uint8_t* __restrict in,
                                            std::uint8_t* __restrict out, std::size_t n) const {
    assert(n <= kMaxStreamBlock);
    const std::uint8_t* stream = stream_.data();
    for (std::size_t t = 0; t < n; ++t) {
        out[t] = static_cast<std::uint8_t>(in[n - 1 - t] + stream[t]);
    }
}

MORVIK_VECTOR_CLONES void BlockKey::Decrypt(const std::uint8_t* __restrict in,
                                            std::uint8_t* __restrict out, std::size_t n) const {
    assert(n <= kMaxStreamBlock);
    const std::uint8_t* stream = stream_.data();
    for (std::size_t t = 0; t < n; ++t) {
        out[n - 1 - t] = static_cast<std::uint8_t>(in[t] - stream[t]);
    }
}

}  // namespace morvik::keys
