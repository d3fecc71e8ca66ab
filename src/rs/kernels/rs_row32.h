// A row of 32 field elements held in registers, the unit of the SIMD division and syndrome
// kernels: one AVX2 register (RsRow32Avx2) or two SSSE3 registers (RsRow32Ssse3). Both
// offer the same static operations, so each kernel body is written once as a template
// over the row type (rs_remainder_simd.h, rs_syndromes_simd.h).
//
// Included by the SIMD kernel files only, after they define RUX_KERNEL_TARGET for their
// instruction set. Everything here has internal linkage, so no function compiled for one
// instruction set can stand in for another's at link time.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "rs/kernels/rs_fast_field.h"

namespace rux {
namespace {

struct RsRow32Avx2 {
    __m256i v;

    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 zero() noexcept {
        return {_mm256_setzero_si256()};
    }
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 splat(uint8_t c) noexcept {
        return {_mm256_set1_epi8(static_cast<char>(c))};
    }
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 load(const uint8_t* p) noexcept {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    // p aligned to 32 bytes.
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 loadAligned(const uint8_t* p) noexcept {
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p))};
    }
    __attribute__((target("avx2"), always_inline)) static inline void store(uint8_t* p, RsRow32Avx2 a) noexcept {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v);
    }
    __attribute__((target("avx2"), always_inline)) static inline void storeAligned(uint8_t* p, RsRow32Avx2 a) noexcept {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), a.v);
    }
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 add(RsRow32Avx2 a, RsRow32Avx2 b) noexcept {
        return {_mm256_xor_si256(a.v, b.v)};
    }
    // Every element shifted up one bit (bit 7 drops out).
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 shl1(RsRow32Avx2 a) noexcept {
        return {_mm256_add_epi8(a.v, a.v)};
    }
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 band(RsRow32Avx2 a, RsRow32Avx2 b) noexcept {
        return {_mm256_and_si256(a.v, b.v)};
    }
    // All ones in the lanes where (a & bit) == bit.
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 has(RsRow32Avx2 a, RsRow32Avx2 bit) noexcept {
        return {_mm256_cmpeq_epi8(_mm256_and_si256(a.v, bit.v), bit.v)};
    }
    // Element i becomes element i + 1 (k of them): the first k drop out, zeros come in at the end.
    template <int K>
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 down(RsRow32Avx2 a) noexcept {
        return {_mm256_alignr_epi8(_mm256_permute2x128_si256(a.v, a.v, 0x81), a.v, K)};
    }
    // Element i becomes element i - 1: the last drops out, a zero comes in at the start.
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 up1(RsRow32Avx2 a) noexcept {
        return {_mm256_alignr_epi8(a.v, _mm256_permute2x128_si256(a.v, a.v, 0x08), 15)};
    }
    // Elements 0 ... 3 as one word, element 0 in the low byte.
    __attribute__((target("avx2"), always_inline)) static inline uint32_t first4(RsRow32Avx2 a) noexcept {
        return static_cast<uint32_t>(_mm256_cvtsi256_si32(a.v));
    }
    // Elements 4 ... 7 as one word.
    __attribute__((target("avx2"), always_inline)) static inline uint32_t second4(RsRow32Avx2 a) noexcept {
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm256_castsi256_si128(a.v), 4)));
    }
    // a * c element by element, for the nibble tables of c: lo[v] = c v, hi[v] = c 16v
    // (one 16-byte table each).
    __attribute__((target("avx2"), always_inline)) static inline RsRow32Avx2 mulConst(RsRow32Avx2 a, __m128i lo,
                                                                                       __m128i hi) noexcept {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i l = _mm256_broadcastsi128_si256(lo);
        const __m256i h = _mm256_broadcastsi128_si256(hi);
        return {_mm256_xor_si256(_mm256_shuffle_epi8(l, _mm256_and_si256(a.v, nibble)),
                                 _mm256_shuffle_epi8(h, _mm256_and_si256(_mm256_srli_epi16(a.v, 4), nibble)))};
    }
    // True when every element is zero.
    __attribute__((target("avx2"), always_inline)) static inline bool isZero(RsRow32Avx2 a) noexcept {
        return _mm256_testz_si256(a.v, a.v) != 0;
    }
};

struct RsRow32Ssse3 {
    __m128i v0, v1;  // elements 0 ... 15, 16 ... 31

    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 zero() noexcept {
        return {_mm_setzero_si128(), _mm_setzero_si128()};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 splat(uint8_t c) noexcept {
        const __m128i x = _mm_set1_epi8(static_cast<char>(c));
        return {x, x};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 load(const uint8_t* p) noexcept {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 loadAligned(const uint8_t* p) noexcept {
        return {_mm_load_si128(reinterpret_cast<const __m128i*>(p)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16))};
    }
    __attribute__((target("ssse3"), always_inline)) static inline void store(uint8_t* p, RsRow32Ssse3 a) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), a.v1);
    }
    __attribute__((target("ssse3"), always_inline)) static inline void storeAligned(uint8_t* p, RsRow32Ssse3 a) noexcept {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), a.v0);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), a.v1);
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 add(RsRow32Ssse3 a, RsRow32Ssse3 b) noexcept {
        return {_mm_xor_si128(a.v0, b.v0), _mm_xor_si128(a.v1, b.v1)};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 shl1(RsRow32Ssse3 a) noexcept {
        return {_mm_add_epi8(a.v0, a.v0), _mm_add_epi8(a.v1, a.v1)};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 band(RsRow32Ssse3 a, RsRow32Ssse3 b) noexcept {
        return {_mm_and_si128(a.v0, b.v0), _mm_and_si128(a.v1, b.v1)};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 has(RsRow32Ssse3 a, RsRow32Ssse3 bit) noexcept {
        return {_mm_cmpeq_epi8(_mm_and_si128(a.v0, bit.v0), bit.v0), _mm_cmpeq_epi8(_mm_and_si128(a.v1, bit.v1), bit.v1)};
    }
    template <int K>
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 down(RsRow32Ssse3 a) noexcept {
        return {_mm_alignr_epi8(a.v1, a.v0, K), _mm_srli_si128(a.v1, K)};
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 up1(RsRow32Ssse3 a) noexcept {
        return {_mm_slli_si128(a.v0, 1), _mm_alignr_epi8(a.v1, a.v0, 15)};
    }
    __attribute__((target("ssse3"), always_inline)) static inline uint32_t first4(RsRow32Ssse3 a) noexcept {
        return static_cast<uint32_t>(_mm_cvtsi128_si32(a.v0));
    }
    __attribute__((target("ssse3"), always_inline)) static inline uint32_t second4(RsRow32Ssse3 a) noexcept {
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(a.v0, 4)));
    }
    __attribute__((target("ssse3"), always_inline)) static inline RsRow32Ssse3 mulConst(RsRow32Ssse3 a, __m128i lo,
                                                                                         __m128i hi) noexcept {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        return {_mm_xor_si128(_mm_shuffle_epi8(lo, _mm_and_si128(a.v0, nibble)),
                              _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(a.v0, 4), nibble))),
                _mm_xor_si128(_mm_shuffle_epi8(lo, _mm_and_si128(a.v1, nibble)),
                              _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(a.v1, 4), nibble)))};
    }
    __attribute__((target("ssse3"), always_inline)) static inline bool isZero(RsRow32Ssse3 a) noexcept {
        const __m128i any = _mm_or_si128(a.v0, a.v1);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
    }
};

// Element-wise products with x, for the field described by fp: the shift up of every
// element, with the field polynomial's low bits added where the top bit (x^(m-1)) left.
template <typename Row>
RUX_KERNEL_TARGET inline Row rsRowTimesX(Row a, Row top, Row mask, Row low) noexcept {
    return Row::add(Row::band(Row::shl1(a), mask), Row::band(Row::has(a, top), low));
}

// The constants rsRowTimesX needs.
template <typename Row>
struct RsRowField {
    Row top, mask, low;
    RUX_KERNEL_TARGET explicit RsRowField(RsFieldPoly fp) noexcept
        : top(Row::splat(static_cast<uint8_t>(1u << (fp.m - 1)))),
          mask(Row::splat(static_cast<uint8_t>(fp.mask & 0xFEu))),
          low(Row::splat(fp.low)) {}
    RUX_KERNEL_TARGET Row timesX(Row a) const noexcept { return rsRowTimesX(a, top, mask, low); }
};

// The nibble tables of the constant c: lo[v] = c v and hi[v] = c 16v for v < 16, from the
// products c x^b by shifts alone.
RUX_KERNEL_TARGET inline void rsNibbleTables(uint8_t c, RsFieldPoly fp, __m128i& lo, __m128i& hi) noexcept {
    uint8_t p[8];
    p[0] = c;
    for (int32_t b = 1; b < 8; ++b) p[b] = rsTimesX(p[b - 1], fp);
    alignas(16) uint8_t l[16], h[16];
    l[0] = 0;
    h[0] = 0;
    for (int32_t v = 1; v < 16; ++v) {
        const int32_t low = __builtin_ctz(static_cast<unsigned>(v));
        l[v] = static_cast<uint8_t>(l[v & (v - 1)] ^ p[low]);
        h[v] = static_cast<uint8_t>(h[v & (v - 1)] ^ p[low + 4]);
    }
    lo = _mm_load_si128(reinterpret_cast<const __m128i*>(l));
    hi = _mm_load_si128(reinterpret_cast<const __m128i*>(h));
}

}  // namespace
}  // namespace rux
