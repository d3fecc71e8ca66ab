// Polynomials evaluated at 32 points at once in one 32-byte register (the AVX2 twin of
// RsLanes16 in rs_divide_simd.h). Included by the AVX2 kernel files only.
#pragma once

#include <immintrin.h>

#include "rs/kernels/rs_simd.h"

namespace rux {

struct RsLanes32 {
    struct Points {
        __m256i p[8];
    };

    __attribute__((target("avx2"))) static void init(Points& pts, const uint8_t* x,
                                                    const RsBasisTables& basis, int32_t m) noexcept {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i vlo = _mm256_and_si256(v, nibble);
        const __m256i vhi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        for (int32_t b = 0; b < m; ++b) {
            const __m256i lo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(basis.lo[b])));
            const __m256i hi = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(basis.hi[b])));
            pts.p[b] = _mm256_xor_si256(_mm256_shuffle_epi8(lo, vlo), _mm256_shuffle_epi8(hi, vhi));
        }
    }

    __attribute__((target("avx2"))) static void horner(const Points& pts, const uint8_t* c,
                                                      int32_t degree, int32_t m,
                                                      uint8_t* out) noexcept {
        __m256i v = _mm256_set1_epi8(static_cast<char>(c[degree]));
        for (int32_t s = degree - 1; s >= 0; --s) {
            __m256i acc = _mm256_set1_epi8(static_cast<char>(c[s]));
            for (int32_t b = 0; b < m; ++b) {
                const __m256i bit = _mm256_set1_epi8(static_cast<char>(1u << b));
                const __m256i has = _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
                acc = _mm256_xor_si256(acc, _mm256_and_si256(has, pts.p[b]));
            }
            v = acc;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    }
};

}  // namespace rux
