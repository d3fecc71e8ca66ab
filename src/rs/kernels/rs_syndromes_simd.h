// Syndromes of a received word by division for d <= 32 check symbols, the SSSE3 and
// AVX2 versions written once over their division kernel: the generator
// (x + roots[0]) ... (x + roots[d-1]) is multiplied out in two registers, the word is
// divided four symbols per step, and a non-zero remainder is evaluated at all roots at
// once, one register lane per root. Included by rs_syndromes_ssse3.cpp and
// rs_syndromes_avx2.cpp only.
#pragma once

#include <immintrin.h>

#include <cstring>

#include "rs/kernels/rs_simd.h"

namespace rux {

using RsRemainderFn = void (*)(const uint8_t*, int32_t, const RsFastField&, const uint8_t*, int32_t,
                               uint8_t*) noexcept;

template <RsRemainderFn Remainder, typename Lanes>
__attribute__((target("ssse3"))) inline void rsWordSyndromesSimd(const uint8_t* word, int32_t n,
                                                                const uint8_t* roots, int32_t d,
                                                                const RsFastField& ff,
                                                                uint8_t* s) noexcept {
    if (d > 32) return rsWordSyndromes_portable(word, n, roots, d, ff, s);
    // g = (x + roots[0]) ... (x + roots[d-1]), lowest power first in g0 (x^0 ... x^15)
    // and g1 (x^16 ... x^31): each factor shifts g up one place and adds root * g. The
    // monic top coefficient of a degree-32 generator leaves the registers; the division
    // needs only g[0 ... d-1].
    __m128i g0 = _mm_cvtsi32_si128(1);
    __m128i g1 = _mm_setzero_si128();
    for (int32_t i = 0; i < d; ++i) {
        __m128i lo, hi;
        rsNibbleVectors(ff, roots[i], lo, hi);
        const __m128i m0 = rsMulConst(g0, lo, hi);
        const __m128i m1 = rsMulConst(g1, lo, hi);
        g1 = _mm_xor_si128(_mm_alignr_epi8(g1, g0, 15), m1);
        g0 = _mm_xor_si128(_mm_slli_si128(g0, 1), m0);
    }
    alignas(16) uint8_t g[33];
    _mm_store_si128(reinterpret_cast<__m128i*>(g), g0);
    _mm_store_si128(reinterpret_cast<__m128i*>(g + 16), g1);
    g[d] = 1;

    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    uint8_t rem[32];
    Remainder(g, d, ff, word, n - d, rem);
    if (!rsAddWordTail(rem, word + n - d, d, s)) return;

    // Horner's rule on the remainder (highest power first) at every root, one lane each.
    alignas(16) uint8_t x[32] = {};
    std::memcpy(x, roots, static_cast<size_t>(d));
    RsBasisTables basis;
    rsBuildBasisTables(basis, ff);
    typename Lanes::Points pts;
    Lanes::init(pts, x, basis, ff.m);
    // The remainder lowest power first for the lanes' Horner rule.
    uint8_t low[32] = {};
    for (int32_t i = 0; i < d; ++i) low[i] = rem[d - 1 - i];
    alignas(16) uint8_t out[32];
    Lanes::horner(pts, low, d - 1, ff.m, out);
    std::memcpy(s, out, static_cast<size_t>(d));
}

}  // namespace rux
