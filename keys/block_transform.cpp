/*
 * Transforms blocks of bytes with a repeating key: encryption reverses a block and adds key bytes
 * modulo 256, decryption subtracts them and reverses back. EncryptBlock and DecryptBlock work in
 * place and walk the key for each block. BlockKey instead computes the key stream once, in its
 * constructor, and also picks a pair of run functions there for the instruction set; its four
 * methods only pass their arguments on to that pair. The scalar and vector loops must give
 * identical bytes. The key starts afresh with each block, so data must be decrypted with the same
 * block lengths it was encrypted with.
 */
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

// Without a NUL, find returns npos and the minimum turns that into the full length. A key of a, b,
// NUL, c yields just a, b.
std::string_view UpToNul(std::string_view key) {
    return key.substr(0, std::min(key.find('\0'), key.size()));
}

// Adds (sign +1) or subtracts (sign -1) the key cycle k[0] .. k[L-1], 0 over the block.
// The cycle is L + 1 long and its last byte adds nothing, so the inner loop runs over the
// key bytes only and has no branch.
void ApplyKeyCycle(std::span<std::uint8_t> block, std::string_view key, int sign) {
    const std::string_view k = UpToNul(key);
    // The extra one also keeps the step nonzero for an empty key: the period is then 1, each count
    // is 0 and the block stays unchanged.
    const std::size_t period = k.size() + 1;
    for (std::size_t start = 0; start < block.size(); start += period) {
        // The minimum cuts the last cycle at the block's end. With a key of 2 bytes and a block of
        // 7, the starts are 0, 3 and 6, and the counts 2, 2 and 1, so bytes 2 and 5 are left
        // alone.
        const std::size_t count = std::min(k.size(), block.size() - start);
        std::uint8_t* part = block.data() + start;
        for (std::size_t j = 0; j < count; ++j) {
            // The sum is formed as an int and the cast wraps it modulo 256, which makes the two
            // signs exact inverses: 250 + 10 gives 4, and 4 - 10 gives 250.
            part[j] = static_cast<std::uint8_t>(part[j] + sign * static_cast<std::uint8_t>(k[j]));
        }
    }
}

}  // namespace

// Reversing first means that the block's last byte meets the first key byte. DecryptBlock has to
// undo the two steps in the opposite order, or the key would line up with the wrong bytes.
void EncryptBlock(std::span<std::uint8_t> block, std::string_view key) {
    std::reverse(block.begin(), block.end());
    ApplyKeyCycle(block, key, +1);
}

void DecryptBlock(std::span<std::uint8_t> block, std::string_view key) {
    ApplyKeyCycle(block, key, -1);
    std::reverse(block.begin(), block.end());
}

namespace {

// Does the reversal and the addition in one pass. The input and output must not overlap, and the
// stream must hold at least n bytes.
inline void EncryptScalar(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                          std::size_t n, const std::uint8_t* stream) {
    for (std::size_t t = 0; t < n; ++t) {
        out[t] = static_cast<std::uint8_t>(in[n - 1 - t] + stream[t]);
    }
}

inline void DecryptScalar(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                          std::size_t n, const std::uint8_t* stream) {
    for (std::size_t t = 0; t < n; ++t) {
        // Mirrors the index used in encryption: stream byte t belongs to encrypted byte t, which
        // came from plain position n - 1 - t.
        out[n - 1 - t] = static_cast<std::uint8_t>(in[t] - stream[t]);
    }
}

#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS

// Blocks of the file format are 32 to 252 bytes long, so a scalar tail after the vectors would
// cost as much as the vectors themselves. The last vector of a block is therefore placed to end
// exactly at the block's end, overlapping the one before: it writes the same bytes again, which
// is harmless because input and output never overlap.

__attribute__((target("avx2"))) inline __m256i Reverse32(__m256i v) {
    // The AVX2 byte shuffle cannot move bytes between the two 128-bit lanes, so it reverses each
    // lane by itself, and the permute afterwards swaps the lanes (0x4E selects quadwords 2, 3, 0,
    // 1).
    const __m256i within_lanes =
        _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                         10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, within_lanes), 0x4E);
}

// Unaligned access is required, since blocks follow each other at arbitrary lengths and the last
// vector of a block can start at any offset.
__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store32(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) inline void EncryptAvx2(const std::uint8_t* __restrict in,
                                                        std::uint8_t* __restrict out, std::size_t n,
                                                        const std::uint8_t* stream) {
    // The clamp below computes n - 32, which would wrap around for a shorter block.
    if (n < 32) {
        EncryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 32) {
        // For n = 70, t takes the values 0, 32 and 38 (64 clamped), and the last round reads input
        // bytes 0 to 31 and writes output bytes 38 to 69. For n = 64 it takes 0 and 32, with no
        // overlap.
        t = std::min(t, n - 32);
        Store32(out + t, _mm256_add_epi8(Reverse32(Load32(in + n - 32 - t)), Load32(stream + t)));
        if (t + 32 == n) {
            break;
        }
    }
}

__attribute__((target("avx2"))) inline void DecryptAvx2(const std::uint8_t* __restrict in,
                                                        std::uint8_t* __restrict out, std::size_t n,
                                                        const std::uint8_t* stream) {
    if (n < 32) {
        DecryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 32) {
        t = std::min(t, n - 32);
        // The output is filled from its end while the input is read from its start. For n = 70,
        // the round with t = 0 writes bytes 38 to 69 and the last one, with t = 38, writes bytes 0
        // to 31.
        Store32(out + n - 32 - t, Reverse32(_mm256_sub_epi8(Load32(in + t), Load32(stream + t))));
        if (t + 32 == n) {
            break;
        }
    }
}

__attribute__((target("ssse3"))) inline __m128i Reverse16(__m128i v) {
    // A 128-bit vector is a single lane, so one shuffle reverses it all.
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// Plain SSE2, which x86-64 always has, so this needs no target attribute.
inline __m128i Load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__attribute__((target("ssse3"))) inline void EncryptSsse3(const std::uint8_t* __restrict in,
                                                          std::uint8_t* __restrict out,
                                                          std::size_t n,
                                                          const std::uint8_t* stream) {
    if (n < 16) {
        EncryptScalar(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 16) {
        // For n = 40, t runs through 0, 16 and 24, the last clamped from 32.
        t = std::min(t, n - 16);
        Store16(out + t, _mm_add_epi8(Reverse16(Load16(in + n - 16 - t)), Load16(stream + t)));
        if (t + 16 == n) {
            break;
        }
    }
}

__attribute__((target("ssse3"))) inline void DecryptSsse3(const std::uint8_t* __restrict in,
                                                          std::uint8_t* __restrict out,
                                                          std::size_t n,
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

// Lane i takes byte 63 - i: one permute reverses all 64 bytes. Blocks under 64 bytes (the
// last of a cycle can be) take the 32-byte loop.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline __m512i Reverse64(
    __m512i v) {
    // The set intrinsic takes its arguments from the highest lane down, so the first 0 lands in
    // lane 63 and the final 63 in lane 0.
    const __m512i descending = _mm512_set_epi8(
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
        48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63);
    // The zero-masking form with every lane kept is the plain permute; GCC 12 warns about the
    // undefined register in the header's plain form.
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, descending, v);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline __m512i Load64(
    const std::uint8_t* p) {
    return _mm512_loadu_si512(p);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline void Store64(std::uint8_t* p,
                                                                                    __m512i v) {
    _mm512_storeu_si512(p, v);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline void EncryptAvx512(
    const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t n,
    const std::uint8_t* stream) {
    // A block of 40 bytes is done by the AVX2 loop, and one of 20 goes on from there to the scalar
    // loop.
    if (n < 64) {
        EncryptAvx2(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 64) {
        // A block of 252 bytes takes four rounds, with t at 0, 64, 128 and 188 (192 clamped).
        t = std::min(t, n - 64);
        Store64(out + t, _mm512_add_epi8(Reverse64(Load64(in + n - 64 - t)), Load64(stream + t)));
        if (t + 64 == n) {
            break;
        }
    }
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline void DecryptAvx512(
    const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t n,
    const std::uint8_t* stream) {
    if (n < 64) {
        DecryptAvx2(in, out, n, stream);
        return;
    }
    for (std::size_t t = 0;; t += 64) {
        t = std::min(t, n - 64);
        Store64(out + n - 64 - t, Reverse64(_mm512_sub_epi8(Load64(in + t), Load64(stream + t))));
        if (t + 64 == n) {
            break;
        }
    }
}

#endif

// The loops over a run of blocks, one per instruction set, each with its block loop inlined.
#define MORVIK_BLOCK_RUN(run, block, attributes)                                               \
    attributes void run(const std::uint8_t* in, std::uint8_t* out, const std::size_t* lengths, \
                        std::size_t count, const std::uint8_t* stream) {                       \
        for (std::size_t i = 0; i < count; ++i) {                                              \
            block(in, out, lengths[i], stream);                                                \
            in += lengths[i];                                                                  \
            out += lengths[i];                                                                 \
        }                                                                                      \
    }

// The run functions share one signature, so BlockKey can hold any of them in its pointers. The
// stream pointer does not advance with the input and output, which is what restarts the key at
// each block. The scalar pair leaves the attribute empty and so runs on any CPU.
MORVIK_BLOCK_RUN(EncryptRunScalar, EncryptScalar, )
MORVIK_BLOCK_RUN(DecryptRunScalar, DecryptScalar, )
#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS
MORVIK_BLOCK_RUN(EncryptRunSsse3, EncryptSsse3, __attribute__((target("ssse3"))))
MORVIK_BLOCK_RUN(DecryptRunSsse3, DecryptSsse3, __attribute__((target("ssse3"))))
MORVIK_BLOCK_RUN(EncryptRunAvx2, EncryptAvx2, __attribute__((target("avx2"))))
MORVIK_BLOCK_RUN(DecryptRunAvx2, DecryptAvx2, __attribute__((target("avx2"))))
MORVIK_BLOCK_RUN(EncryptRunAvx512, EncryptAvx512,
                 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))))
MORVIK_BLOCK_RUN(DecryptRunAvx512, DecryptAvx512,
                 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))))
#endif
#undef MORVIK_BLOCK_RUN

}  // namespace

bool HasBlockLoops(BlockLoops loops) {
    switch (loops) {
        case BlockLoops::kScalar:
            return true;
#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS
        case BlockLoops::kSsse3:
            return base::CpuHasSsse3();
        case BlockLoops::kAvx2:
            return base::CpuHasAvx2();
        case BlockLoops::kAvx512:
            // AVX2 is required as well because the AVX-512 loops hand blocks under 64 bytes to the
            // AVX2 ones.
            return base::CpuHasAvx512Vbmi() && base::CpuHasAvx2();
#else
        default:
            return false;
#endif
    }
    return false;
}

namespace {

// Tries the widest vectors first, so the order of this list is the preference. The scalar fallback
// is available everywhere, so the result meets the BlockKey constructor's precondition.
BlockLoops BestBlockLoops() {
    for (const BlockLoops loops : {BlockLoops::kAvx512, BlockLoops::kAvx2, BlockLoops::kSsse3}) {
        if (HasBlockLoops(loops)) {
            return loops;
        }
    }
    return BlockLoops::kScalar;
}

}  // namespace

BlockKey::BlockKey(std::string_view key) : BlockKey(key, BestBlockLoops()) {}

// The loops named must be ones this CPU can run, as the chosen functions execute their
// instructions without asking again. Encryption and decryption pointers are set in pairs; the
// scalar pair set here stays when no vector case applies.
BlockKey::BlockKey(std::string_view key, BlockLoops loops)
    : encrypt_(EncryptRunScalar), decrypt_(DecryptRunScalar) {
    assert(HasBlockLoops(loops));
    switch (loops) {
        case BlockLoops::kScalar:
            break;
#ifdef MORVIK_HAVE_X86_BLOCK_LOOPS
        case BlockLoops::kSsse3:
            encrypt_ = EncryptRunSsse3;
            decrypt_ = DecryptRunSsse3;
            break;
        case BlockLoops::kAvx2:
            encrypt_ = EncryptRunAvx2;
            decrypt_ = DecryptRunAvx2;
            break;
        case BlockLoops::kAvx512:
            encrypt_ = EncryptRunAvx512;
            decrypt_ = DecryptRunAvx512;
            break;
#else
        default:
            break;
#endif
    }
    // The key stream is the transform of a block of zeros, before the reversal.
    ApplyKeyCycle(stream_, key, +1);
}

void BlockKey::Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const {
    // The loops read n bytes of the stream from its start and never wrap around, so a block may
    // not be longer than the stream prepared for it.
    assert(n <= kMaxStreamBlock);
    // A single block is passed as a run of one, with the address of n serving as the array of
    // lengths.
    encrypt_(in, out, &n, 1, stream_.data());
}

void BlockKey::Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n) const {
    assert(n <= kMaxStreamBlock);
    decrypt_(in, out, &n, 1, stream_.data());
}

// The blocks lie back to back in both buffers, so each must hold the sum of the lengths: lengths
// 32 and 40 put the second block at offset 32 and need 72 bytes. Unlike EncryptBlock, this cannot
// work in place. An empty list of lengths writes nothing.
void BlockKey::EncryptRun(const std::uint8_t* in, std::uint8_t* out,
                          std::span<const std::size_t> lengths) const {
    assert(std::all_of(lengths.begin(), lengths.end(),
                       [](std::size_t n) { return n <= kMaxStreamBlock; }));
    encrypt_(in, out, lengths.data(), lengths.size(), stream_.data());
}

// Needs the same lengths in the same order as the encryption, since each block is reversed within
// its own bounds.
void BlockKey::DecryptRun(const std::uint8_t* in, std::uint8_t* out,
                          std::span<const std::size_t> lengths) const {
    assert(std::all_of(lengths.begin(), lengths.end(),
                       [](std::size_t n) { return n <= kMaxStreamBlock; }));
    decrypt_(in, out, lengths.data(), lengths.size(), stream_.data());
}

}  // namespace morvik::keys
