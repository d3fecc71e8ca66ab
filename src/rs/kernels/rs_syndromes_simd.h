// The syndrome kernels for d <= 32 check symbols, written once over a lane type R of 32
// lanes (rs_lanes.h; RsLanesOf<L, 32> of the instruction set's own):
//  - the received word's remainder modulo the generator g = (x + roots[0]) ... (x + roots[d-1]):
//    g is multiplied out in one row, each factor's root times g from the root's nibble
//    tables; since roots[i + 1] = alpha roots[i], each root's tables are the previous
//    ones times alpha, kept in 16 lanes. Then the word is divided eight symbols per step
//    (rs_remainder_simd.h);
//  - the values of a non-zero remainder at all roots at once, one lane per root, by
//    Horner's rule with lane-wise products: v x = sum of x 2^b over the bits b set in v,
//    the rows x 2^b following from one another by products with x.
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_remainder_simd.h"

namespace rux {
namespace {

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline bool rsWordRemainderSimd(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                                                  RsFieldPoly fp, uint8_t alpha, uint8_t* rem) noexcept {
    using H = RsLanesOf<R, 16>;
    // g lowest power first: lane j is the coefficient of x^j. The monic top coefficient
    // of a degree-32 generator leaves the row; the division needs only g[0 ... d-1].
    alignas(16) uint8_t tables[4][16];
    rsNibbleTables(roots[0], fp, tables[0], tables[1]);
    rsNibbleTables(alpha, fp, tables[2], tables[3]);
    typename H::V lo = H::load(tables[0]), hi = H::load(tables[1]);
    const typename H::V alphaLo = H::load(tables[2]), alphaHi = H::load(tables[3]);
    alignas(32) uint8_t one[32] = {1};
    V g = R::load(one);
    for (int32_t i = 0; i < d; ++i) {
        g = R::bxor(R::template alignDown<31>(R::zero(), g), rsMulTable<R>(g, R::spread(lo), R::spread(hi)));
        // The next root's tables: every entry times alpha.
        lo = rsMulTable<H>(lo, alphaLo, alphaHi);
        hi = rsMulTable<H>(hi, alphaLo, alphaHi);
    }
    alignas(32) uint8_t gLow[32];
    R::store(gLow, g);
    alignas(32) uint8_t gHigh[32] = {};
    for (int32_t i = 0; i < d; ++i) gHigh[i] = gLow[d - 1 - i];

    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    RsSliceTables t;
    rsBuildSliceTables<R>(t, gHigh, fp);
    V r = rsDivideRows<R>(t, word, n - d);
    alignas(32) uint8_t tail[32] = {};
    std::memcpy(tail, word + n - d, static_cast<size_t>(d));
    r = R::bxor(r, R::load(tail));
    alignas(32) uint8_t out[32];
    R::store(out, r);
    std::memcpy(rem, out, static_cast<size_t>(d));
    return !R::allZero(r);
}

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsRemainderSyndromesSimd(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                                       RsFieldPoly fp, uint8_t* s) noexcept {
    const RsLanesField<R> f(fp);
    alignas(32) uint8_t x[32] = {};
    std::memcpy(x, roots, static_cast<size_t>(d));
    V p[8];
    p[0] = R::load(x);
    for (int32_t b = 1; b < fp.m; ++b) p[b] = f.timesX(p[b - 1]);
    V bits[8];
    for (int32_t b = 0; b < fp.m; ++b) bits[b] = R::set1(static_cast<uint8_t>(1u << b));
    // rem is highest power first: Horner's rule runs straight through it.
    V v = R::set1(rem[0]);
    for (int32_t i = 1; i < d; ++i) {
        V acc = R::set1(rem[i]);
        for (int32_t b = 0; b < fp.m; ++b) acc = R::bxor(acc, R::band(R::eq(R::band(v, bits[b]), bits[b]), p[b]));
        v = acc;
    }
    alignas(32) uint8_t out[32];
    R::store(out, v);
    std::memcpy(s, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
