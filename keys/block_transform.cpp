#include "keys/block_transform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVIK_HAVE_X86_BLOCK_LOOPS 1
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

namespace {

void EncryptScalar(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t n,
                   const std::uint8_t* stream) {
    for (std::size_t t = 0; t < n; ++t) {
        out[t] = static_cast<std::uint8_t>(in[n - 1 - t] + stream[t]);
    }
}

void DecryptScalar(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t n,
                   const std::uint8_t* stream) {
    for (std::size_t t = 0; t < n; ++t) {
        out[n - 1 - t] = static_cast<std::uint8_t>(in[t] - stream[t]);
    }
}

#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS

// Blocks of the file format are 32 to 252 bytes long, so a scalar tail after the vectors would
// cost as much as the vectors themselves. The last vector of a block is therefore placed to end
// exactly at the block's end, overlapping the one before: it writes the same bytes again, which
// is harmless because input and output never overlap.

__attribute__((target("avx2"))) inline __m256i Reverse32(__m256i v) {
    const __m256i within_lanes =
        _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                         10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, within_lanes), 0x4E);
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store32(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) void EncryptAvx2(const std::uint8_t* __restrict in,
                                                 std::uint8_t* __restrict out, std::size_t n,
                                                 const std::uint8_t* stream) {
    if (n < 32) {
        EncryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 32) {
        t = std::min(t, n - 32);
        Store32(out + t, _mm256_add_epi8(Reverse32(Load32(in + n - 32 - t)), Load32(stream + t)));
        if (t + 32 == n) {
            break;
        }
    }
}

__attribute__((target("avx2"))) void DecryptAvx2(const std::uint8_t* __restrict in,
                                                 std::uint8_t* __restrict out, std::size_t n,
                                                 const std::uint8_t* stream) {
    if (n < 32) {
        DecryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 32) {
        t = std::min(t, n - 32);
        Store32(out + n - 32 - t, Reverse32(_mm256_sub_epi8(Load32(in + t), Load32(stream + t))));
        if (t + 32 == n) {
            break;
        }
    }
}

__attribute__((target("ssse3"))) inline __m128i Reverse16(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

inline __m128i Load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__attribute__((target("ssse3"))) void EncryptSsse3(const std::uint8_t* __restrict in,
                                                   std::uint8_t* __restrict out, std::size_t n,
                                                   const std::uint8_t* stream) {
    if (n < 16) {
        EncryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 16) {
        t = std::min(t, n - 16);
        Store16(out + t, _mm_add_epi8(Reverse16(Load16(in + n - 16 - t)), Load16(stream + t)));
        if (t + 16 == n) {
            break;
        }
    }
}

__attribute__((target("ssse3"))) void DecryptSsse3(const std::uint8_t* __restrict in,
                                                   std::uint8_t* __restrict out, std::size_t n,
                                                   const std::uint8_t* stream) {
    if (n < 16) {
        DecryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 16) {
        t = std::min(t, n - 16);
        Store16(out + n - 16 - t, Reverse16(_mm_sub_epi8(Load16(in + t), Load16(stream + t))));
        if (t + 16 == n) {
            break;
        }
    }
}

#endif

}  // namespace

BlockKey::BlockKey(std::string_view key) : encrypt_(EncryptScalar), decrypt_(DecryptScalar) {
#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS
    if (base::CpuHasAvx2()) {
        encrypt_ = EncryptAvx2;
        decrypt_ = DecryptAvx2;
    } else if (base::CpuHasSsse3()) {
        encrypt_ = EncryptSsse3;
        decrypt_ = DecryptSsse3;
    }
#endif
    // The key stream is the transform of a block of zeros, before the reversal.
    ApplyKeyCycle(stream_, key, +1);
}

void BlockKey::Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const {
    assert(n <= kMaxStreamBlock);
    encrypt_(in, out, n, stream_.data());
}

void BlockKey::Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const {
    assert(n <= kMaxStreamBlock);
    decrypt_(in, out, n, stream_.data());
}

}  // namespace morvik::keys
