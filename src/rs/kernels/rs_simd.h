// Tables of the SSSE3 and AVX2 divisions, which take four symbols per step. The running
// remainder r (d <= 32 coefficients, highest power first) takes the next four symbols u of
// the dividend as r' = ((r + u x^(d-4)) x^4) mod g: its four top coefficients (with u
// added) each leave the register and come back as c * (x^(d+3-s) mod g), s = 0 ... 3, the
// rest shifts up four places. The four lookups are independent of one another, so a step
// waits on one round of loads instead of four. Included by the two kernel files only.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_kernels.h"

#include <immintrin.h>

namespace rux {

// slice[s] row c: c * (x^(d+3-s) mod g), lo for c < 16 and hi for 16c, 32 bytes each,
// coefficient of x^(d-1) first, zero after the d-th. slice[3] is the single-step row.
struct RsSliceTables {
    alignas(32) uint8_t lo[4][16][32];
    alignas(32) uint8_t hi[4][16][32];
};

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

__attribute__((target("ssse3"))) inline void rsSlicePolys(uint8_t (&p)[4][32], const uint8_t* g, int32_t d,
                                                         const RsFastField& ff) noexcept {
    std::memset(p, 0, sizeof p);
    for (int32_t i = 0; i < d; ++i) p[3][i] = g[d - 1 - i];
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[3]));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[3] + 16));
    for (int32_t s = 2; s >= 0; --s) {
        // p[s] = p[s+1] moved up one place (down one lane) + its leading coefficient * p[3].
        __m128i lo, hi;
        rsNibbleVectors(ff, p[s + 1][0], lo, hi);
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[s + 1]));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[s + 1] + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p[s]),
                         _mm_xor_si128(_mm_alignr_epi8(a1, a0, 1), rsMulConst(t0, lo, hi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p[s] + 16),
                         _mm_xor_si128(_mm_srli_si128(a1, 1), rsMulConst(t1, lo, hi)));
    }
}

__attribute__((target("ssse3"))) inline void rsBuildSliceTables(RsSliceTables& t, const uint8_t* g,
                                                               int32_t d, const RsFastField& ff) noexcept {
    alignas(16) uint8_t p[4][32];
    rsSlicePolys(p, g, d, ff);
    RsBasisTables basis;
    rsBuildBasisTables(basis, ff);
    for (int32_t s = 0; s < 4; ++s) {
        for (int32_t half = 0; half < 2; ++half) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p[s] + 16 * half));
            // Rows of the basis elements 2^b, then every row as the sum of its bits' rows.
            __m128i lo[16], hi[16];
            lo[0] = hi[0] = _mm_setzero_si128();
            for (int32_t b = 0; b < 4; ++b) {
                lo[1 << b] = rsMulConst(v, basis.lo[b], basis.hi[b]);
                hi[1 << b] = rsMulConst(v, basis.lo[b + 4], basis.hi[b + 4]);
            }
            for (int32_t c = 3; c < 16; ++c) {
                const int32_t low = c & -c;
                if (low == c) continue;
                lo[c] = _mm_xor_si128(lo[c - low], lo[low]);
                hi[c] = _mm_xor_si128(hi[c - low], hi[low]);
            }
            for (int32_t c = 0; c < 16; ++c) {
                _mm_store_si128(reinterpret_cast<__m128i*>(t.lo[s][c] + 16 * half), lo[c]);
                _mm_store_si128(reinterpret_cast<__m128i*>(t.hi[s][c] + 16 * half), hi[c]);
            }
        }
    }
}

}  // namespace rux
