#include "base/crc32.h"

#include <zlib.h>

#include <algorithm>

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

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
#ifdef MORVIK_HAVE_CLMUL_CRC
    if (size >= 64 && HasClmul()) {
        // zlib's value is the inverted register, before and after.
        crc = ~ClmulCrc32(~crc, data, size);
    }
#endif
    return TableCrc32(crc, data, size);
}

}  // namespace morvik::base
