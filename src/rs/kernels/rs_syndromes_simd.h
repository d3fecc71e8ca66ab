// The syndrome kernels for d <= 32 check symbols, written once over the row type
// (rs_row32.h):
//  - the received word's remainder modulo the generator g = (x + roots[0]) ... (x + roots[d-1]):
//    g is multiplied out in one row, each factor's root times g from the root's nibble
//    tables; since roots[i + 1] = alpha roots[i], each root's tables are the previous
//    ones times alpha. Then the word is divided four symbols per step (rs_remainder_simd.h);
//  - the values of a non-zero remainder at all roots at once, one row element per root, by
//    Horner's rule with element-wise products: v x = sum of x 2^b over the bits b set in v,
//    the rows x 2^b following from one another by products with x.
// Included by rs_syndromes_<isa>.cpp after it defines RUX_KERNEL_TARGET.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_remainder_simd.h"

namespace rux {
namespace {

template <typename Row>
RUX_KERNEL_TARGET inline bool rsWordRemainderSimd(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                                                  RsFieldPoly fp, uint8_t alpha, uint8_t* rem) noexcept {
    // g lowest power first: element j is the coefficient of x^j. The monic top coefficient
    // of a degree-32 generator leaves the row; the division needs only g[0 ... d-1].
    __m128i lo, hi, alphaLo, alphaHi;
    rsNibbleTables(roots[0], fp, lo, hi);
    rsNibbleTables(alpha, fp, alphaLo, alphaHi);
    alignas(32) uint8_t one[32] = {1};
    Row g = Row::loadAligned(one);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int32_t i = 0; i < d; ++i) {
        g = Row::add(Row::up1(g), Row::mulConst(g, lo, hi));
        // The next root's tables: every entry times alpha.
        lo = _mm_xor_si128(_mm_shuffle_epi8(alphaLo, _mm_and_si128(lo, nibble)),
                           _mm_shuffle_epi8(alphaHi, _mm_and_si128(_mm_srli_epi16(lo, 4), nibble)));
        hi = _mm_xor_si128(_mm_shuffle_epi8(alphaLo, _mm_and_si128(hi, nibble)),
                           _mm_shuffle_epi8(alphaHi, _mm_and_si128(_mm_srli_epi16(hi, 4), nibble)));
    }
    alignas(32) uint8_t gLow[32];
    Row::storeAligned(gLow, g);
    alignas(32) uint8_t gHigh[32] = {};
    for (int32_t i = 0; i < d; ++i) gHigh[i] = gLow[d - 1 - i];

    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    RsSliceTables t;
    rsBuildSliceTables<Row>(t, gHigh, fp);
    Row r = rsDivideRows<Row>(t, word, n - d);
    alignas(32) uint8_t tail[32] = {};
    std::memcpy(tail, word + n - d, static_cast<size_t>(d));
    r = Row::add(r, Row::loadAligned(tail));
    alignas(32) uint8_t out[32];
    Row::storeAligned(out, r);
    std::memcpy(rem, out, static_cast<size_t>(d));
    return !Row::isZero(r);
}

template <typename Row>
RUX_KERNEL_TARGET inline void rsRemainderSyndromesSimd(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                                       RsFieldPoly fp, uint8_t* s) noexcept {
    const RsRowField<Row> f(fp);
    alignas(32) uint8_t x[32] = {};
    std::memcpy(x, roots, static_cast<size_t>(d));
    Row p[8];
    p[0] = Row::loadAligned(x);
    for (int32_t b = 1; b < fp.m; ++b) p[b] = f.timesX(p[b - 1]);
    Row bits[8];
    for (int32_t b = 0; b < fp.m; ++b) bits[b] = Row::splat(static_cast<uint8_t>(1u << b));
    // rem is highest power first: Horner's rule runs straight through it.
    Row v = Row::splat(rem[0]);
    for (int32_t i = 1; i < d; ++i) {
        Row acc = Row::splat(rem[i]);
        for (int32_t b = 0; b < fp.m; ++b) acc = Row::add(acc, Row::band(Row::has(v, bits[b]), p[b]));
        v = acc;
    }
    alignas(32) uint8_t out[32];
    Row::storeAligned(out, v);
    std::memcpy(s, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
