#include "base/crc32.h"

#include <zlib.h>

#include <algorithm>

#include "base/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVIK_HAVE_CLMUL_CRC 1
#endif

namespace morvik::base {

namespace {

std::uint32_t TableCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, data, piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

#ifdef MORVIK_HAVE_CLMUL_CRC

// Folding constants for the reflected polynomial 0x104C11DB7: x^n mod P for the distances
// that the folds span (bit-reflected, shifted as the reflected domain needs).
constexpr std::uint64_t kFold512Low = 0x154442bd4;   // 4 x 128 bits ahead, low half
constexpr std::uint64_t kFold512High = 0x1c6e41596;  // 4 x 128 bits ahead, high half
constexpr std::uint64_t kFold128Low = 0x1751997d0;   // 128 bits ahead, low half
constexpr std::uint64_t kFold128High = 0x0ccaa009e;  // 128 bits ahead, high half
constexpr std::uint64_t kFold64 = 0x163cd6124;       // the last 64 to 32 bits
constexpr std::uint64_t kPolynomial = 0x1db710641;   // P, reflected
constexpr std::uint64_t kBarrettMu = 0x1f7011641;    // floor(x^64 / P), reflected

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                         _mm_clmulepi64_si128(x, constants, 0x11));
}

inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds the four 128-bit lanes x0 (earliest) .. x3 into one, folds in what is left in
// 16-byte steps, and reduces to the 32-bit CRC register; fewer than 16 bytes stay in `data`.
__attribute__((target("pclmul,sse2"))) std::uint32_t ReduceLanes(__m128i x0, __m128i x1, __m128i x2,
                                                                 __m128i x3,
                                                                 const std::uint8_t*& data,
                                                                 std::size_t& size) {
    const __m128i fold128 =
        _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
    __m128i x = _mm_xor_si128(Fold(x0, fold128), x1);
    x = _mm_xor_si128(Fold(x, fold128), x2);
    x = _mm_xor_si128(Fold(x, fold128), x3);
    while (size >= 16) {
        x = _mm_xor_si128(Fold(x, fold128), Load(data));
        data += 16;
        size -= 16;
    }

    // 128 bits to 64: the low half times x^64-ahead, added to the high half.
    x = _mm_xor_si128(_mm_clmulepi64_si128(fold128, x, 0x01), _mm_srli_si128(x, 8));
    // 64 bits to 32.
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i high = _mm_srli_si128(x, 4);
    x = _mm_and_si128(x, mask32);
    x = _mm_clmulepi64_si128(x, _mm_set_epi64x(0, static_cast<long long>(kFold64)), 0x00);
    x = _mm_xor_si128(x, high);
    // Barrett reduction to the 32-bit remainder.
    const __m128i barrett =
        _mm_set_epi64x(static_cast<long long>(kBarrettMu), static_cast<long long>(kPolynomial));
    const __m128i t =
        _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10), mask32);
    x = _mm_xor_si128(x, _mm_clmulepi64_si128(t, barrett, 0x00));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// The CRC register (not inverted) over at least 64 bytes; what is left below 16 bytes is
// returned through `rest` for the table method.
__attribute__((target("pclmul,sse2"))) std::uint32_t ClmulCrc32(std::uint32_t crc,
                                                                const std::uint8_t*& data,
                                                                std::size_t& size) {
    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = Load(data + 16);
    __m128i x2 = Load(data + 32);
    __m128i x3 = Load(data + 48);
    data += 64;
    size -= 64;

    const __m128i fold512 =
        _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
    while (size >= 64) {
        x0 = _mm_xor_si128(Fold(x0, fold512), Load(data));
        x1 = _mm_xor_si128(Fold(x1, fold512), Load(data + 16));
        x2 = _mm_xor_si128(Fold(x2, fold512), Load(data + 32));
        x3 = _mm_xor_si128(Fold(x3, fold512), Load(data + 48));
        data += 64;
        size -= 64;
    }
    return ReduceLanes(x0, x1, x2, x3, data, size);
}

// With 512-bit carry-less multiplication: sixteen 128-bit lanes in four registers fold
// 256 bytes per step, four times the work of the loop above per instruction. The registers
// are then folded into one, which leaves the four lanes that the loop above would hold.
constexpr std::uint64_t kFold2048Low = 0x11542778a;   // 16 x 128 bits ahead, low half
constexpr std::uint64_t kFold2048High = 0x1322d1430;  // 16 x 128 bits ahead, high half

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Fold512(__m512i x, __m512i k,
                                                                     __m512i data) {
    // x.low * k.low ^ x.high * k.high ^ data, in every lane.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                     _mm512_clmulepi64_epi128(x, k, 0x11), data, 0x96);
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Load64(const std::uint8_t* p) {
    return _mm512_loadu_si512(p);
}

// The same two 64-bit constants in every 128-bit lane.
__attribute__((target("avx512f"))) inline __m512i Broadcast(std::uint64_t high, std::uint64_t low) {
    const auto h = static_cast<long long>(high);
    const auto l = static_cast<long long>(low);
    return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

// As ClmulCrc32, over at least 256 bytes.
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse2"))) std::uint32_t WideClmulCrc32(
    std::uint32_t crc, const std::uint8_t*& data, std::size_t& size) {
    __m512i z0 = _mm512_xor_si512(Load64(data),
                                  _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    __m512i z1 = Load64(data + 64);
    __m512i z2 = Load64(data + 128);
    __m512i z3 = Load64(data + 192);
    data += 256;
    size -= 256;

    const __m512i fold2048 = Broadcast(kFold2048High, kFold2048Low);
    while (size >= 256) {
        z0 = Fold512(z0, fold2048, Load64(data));
        z1 = Fold512(z1, fold2048, Load64(data + 64));
        z2 = Fold512(z2, fold2048, Load64(data + 128));
        z3 = Fold512(z3, fold2048, Load64(data + 192));
        data += 256;
        size -= 256;
    }

    const __m512i fold512 = Broadcast(kFold512High, kFold512Low);
    __m512i z = Fold512(z0, fold512, z1);
    z = Fold512(z, fold512, z2);
    z = Fold512(z, fold512, z3);
    while (size >= 64) {
        z = Fold512(z, fold512, Load64(data));
        data += 64;
        size -= 64;
    }
    // Through memory: GCC 12 warns about its own lane extraction intrinsics.
    alignas(64) std::uint8_t lanes[64];
    _mm512_store_si512(lanes, z);
    return ReduceLanes(Load(lanes), Load(lanes + 16), Load(lanes + 32), Load(lanes + 48), data,
                       size);
}

#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
#ifdef MORVIK_HAVE_CLMUL_CRC
    // zlib's value is the inverted register, before and after.
    if (size >= 256 && CpuHasWideClmul()) {
        crc = ~WideClmulCrc32(~crc, data, size);
    } else if (size >= 64 && CpuHasClmul()) {
        crc = ~ClmulCrc32(~crc, data, size);
    }
#endif
    return TableCrc32(crc, data, size);
}

}  // namespace morvik::base
