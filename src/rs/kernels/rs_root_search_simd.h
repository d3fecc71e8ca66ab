// The root search of the SSSE3 and AVX2 versions, written once over a vector width:
// each non-zero term lam[i] x^i is a vector of its values at W consecutive points
// alpha^j ... alpha^(j+W-1); the sum of the terms and the constant is the locator's value
// at those points, and the next W points follow by multiplying each term's vector by the
// constant alpha^(W i), with nibble-table lookups built per call from the field's tables.
// Included by rs_root_search_ssse3.cpp and rs_root_search_avx2.cpp only.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_simd.h"

namespace rux {

// Locators of higher degree are searched by the portable version.
inline constexpr int32_t kRsSimdSearchMaxTerms = 64;

// Fills, for each non-zero term, its values at the first W points alpha^1 ... alpha^W and
// the two nibble tables of the constant alpha^(W i) (16 bytes each). Returns the number of
// terms.
__attribute__((target("ssse3"))) inline int32_t rsSearchSetUp(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                             int32_t width, uint8_t* values, uint8_t* tables) noexcept {
    const int32_t q1 = ff.q1;
    int32_t terms = 0;
    for (int32_t i = 1; i <= degree; ++i) {
        if (lam[i] == 0) continue;
        const int32_t step = i % q1;
        int32_t x = ff.log[lam[i]];
        uint8_t* v = values + terms * width;
        for (int32_t l = 0; l < width; ++l) {
            x = ff.advance(x, step);
            v[l] = ff.pow(x);
        }
        __m128i lo, hi;
        rsNibbleVectors(ff, ff.pow((width * step) % q1), lo, hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(tables + terms * 32), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(tables + terms * 32 + 16), hi);
        ++terms;
    }
    return terms;
}

// Records the roots among the W points from alpha^j on (bit l of zeroMask set: the value
// at alpha^(j+l) is zero), in increasing order, up to `degree` in all and not past
// alpha^(q-1). Returns the new count.
inline int32_t rsSearchRecord(uint32_t zeroMask, int32_t j, int32_t q1, int32_t degree,
                              int32_t found, uint8_t* indices) noexcept {
    while (zeroMask != 0 && found < degree) {
        const int32_t l = __builtin_ctz(zeroMask);
        zeroMask &= zeroMask - 1;
        if (j + l > q1) break;
        indices[found++] = static_cast<uint8_t>(q1 - (j + l));
    }
    return found;
}

}  // namespace rux
