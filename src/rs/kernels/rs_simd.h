// Helpers of the SSSE3 and AVX2 root search and error values: nibble tables of constants
// from the call's product tables, and polynomials evaluated at 32 points, one per lane.
// Included by those kernel files only.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_kernels.h"

#include <immintrin.h>

namespace rux {

// The lanes of `mask` set to c * 2^b.
__attribute__((target("ssse3"))) inline __m128i rsMultipleIn(__m128i mask, const RsFastField& ff,
                                                            uint8_t c, int32_t b) noexcept {
    return _mm_and_si128(mask, _mm_set1_epi8(static_cast<char>(ff.mulBit(c, b))));
}

// The nibble tables of the constant c as registers: lane v of lo is c * v, of hi c * 16v,
// each the sum of the multiples c * 2^b over the bits b of v.
__attribute__((target("ssse3"))) inline void rsNibbleVectors(const RsFastField& ff, uint8_t c,
                                                            __m128i& lo, __m128i& hi) noexcept {
    const __m128i bit0 = _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1);
    const __m128i bit1 = _mm_setr_epi8(0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1);
    const __m128i bit2 = _mm_setr_epi8(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
    const __m128i bit3 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1);
    lo = _mm_xor_si128(_mm_xor_si128(rsMultipleIn(bit0, ff, c, 0), rsMultipleIn(bit1, ff, c, 1)),
                       _mm_xor_si128(rsMultipleIn(bit2, ff, c, 2), rsMultipleIn(bit3, ff, c, 3)));
    hi = _mm_xor_si128(_mm_xor_si128(rsMultipleIn(bit0, ff, c, 4), rsMultipleIn(bit1, ff, c, 5)),
                       _mm_xor_si128(rsMultipleIn(bit2, ff, c, 6), rsMultipleIn(bit3, ff, c, 7)));
}

// The constants 2^b (b < m) as nibble tables: lo[b] and hi[b] multiply by 2^b.
struct RsBasisTables {
    alignas(16) uint8_t lo[8][16];
    alignas(16) uint8_t hi[8][16];
};

__attribute__((target("ssse3"))) inline void rsBuildBasisTables(RsBasisTables& t,
                                                               const RsFastField& ff) noexcept {
    for (int32_t b = 0; b < 8; ++b) {
        __m128i lo, hi;
        rsNibbleVectors(ff, static_cast<uint8_t>(b < ff.m ? 1u << b : 0u), lo, hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(t.lo[b]), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(t.hi[b]), hi);
    }
}

// c * v for the 16 bytes v, with the nibble tables of the constant c.
__attribute__((target("ssse3"))) inline __m128i rsMulConst(__m128i v, __m128i lo, __m128i hi) noexcept {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    return _mm_xor_si128(_mm_shuffle_epi8(lo, _mm_and_si128(v, nibble)),
                         _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(v, 4), nibble)));
}
__attribute__((target("ssse3"))) inline __m128i rsMulConst(__m128i v, const uint8_t* lo,
                                                          const uint8_t* hi) noexcept {
    return rsMulConst(v, _mm_load_si128(reinterpret_cast<const __m128i*>(lo)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(hi)));
}

// Polynomials evaluated at 32 points at once, one per register lane, in two 16-byte
// halves; the lanes' points are kept with their multiples by the basis elements,
// p[b][half] = x * 2^b.
struct RsLanes16 {
    struct Points {
        __m128i p[8][2];
    };

    __attribute__((target("ssse3"))) static void init(Points& pts, const uint8_t* x,
                                                     const RsBasisTables& basis, int32_t m) noexcept {
        for (int32_t half = 0; half < 2; ++half) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(x + 16 * half));
            for (int32_t b = 0; b < m; ++b) pts.p[b][half] = rsMulConst(v, basis.lo[b], basis.hi[b]);
        }
    }

    // v * x lane by lane for the lanes' own points x: the sum of x * 2^b over the bits b
    // set in v.
    __attribute__((target("ssse3"))) static __m128i mul(__m128i v, const Points& pts, int32_t half,
                                                       int32_t m) noexcept {
        __m128i acc = _mm_setzero_si128();
        for (int32_t b = 0; b < m; ++b) {
            const __m128i bit = _mm_set1_epi8(static_cast<char>(1u << b));
            const __m128i has = _mm_cmpeq_epi8(_mm_and_si128(v, bit), bit);
            acc = _mm_xor_si128(acc, _mm_and_si128(has, pts.p[b][half]));
        }
        return acc;
    }

    // out[l] = c[0] + c[1] x_l + ... + c[degree] x_l^degree by Horner's rule from the top.
    __attribute__((target("ssse3"))) static void horner(const Points& pts, const uint8_t* c,
                                                       int32_t degree, int32_t m,
                                                       uint8_t* out) noexcept {
        __m128i v0 = _mm_set1_epi8(static_cast<char>(c[degree]));
        __m128i v1 = v0;
        for (int32_t s = degree - 1; s >= 0; --s) {
            const __m128i k = _mm_set1_epi8(static_cast<char>(c[s]));
            v0 = _mm_xor_si128(mul(v0, pts, 0, m), k);
            v1 = _mm_xor_si128(mul(v1, pts, 1, m), k);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), v1);
    }
};

}  // namespace rux
