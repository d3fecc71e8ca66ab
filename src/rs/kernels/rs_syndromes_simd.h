// The syndrome kernels for d <= 32 check symbols, written once over a lane type R of 32
// lanes (rs_lanes.h; RsLanesOf<L, 32> of the instruction set's own):
//  - the received word's remainder modulo the generator g = (x + roots[0]) ... (x + roots[d-1]):
//    g is multiplied out in one row, two factors at a time, the products with g from the
//    nibble tables of the pair's sum and product; since roots[i + 1] = alpha roots[i],
//    each pair's tables are the previous ones times alpha^2 and alpha^4, kept in 16
//    lanes. Then the word is divided as rs_remainder_simd.h divides, the tables built on the way;
//  - the values of a non-zero remainder at all roots at once, one lane per root, by
//    Horner's rule with lane-wise products (rsLanesMul: v x = sum of x 2^b over the bits b
//    set in v, the rows x 2^b following from one another by products with x), in four
//    chains over x^4 that run side by side.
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
    // The factors two at a time: (x + a)(x + a alpha) = x^2 + s x + p with s = a + a alpha
    // and p = a (a alpha), so that the products of g with s and p and the moves of x g
    // and x^2 g all start from the same g; the next pair's s and p are these times
    // alpha^2 and alpha^4. An odd count takes roots[0] alone first. Every table is a
    // constant's nibble tables (lo[v] = c v, hi[v] = c 16v), and the tables of a product
    // of constants are one constant's tables multiplied by the other.
    using HV = typename H::V;
    const RsLanesField<H> fh(fp);
    HV lo, hi, alphaLo, alphaHi;
    rsConstTables<H>(roots[0], fh, lo, hi);
    rsConstTables<H>(alpha, fh, alphaLo, alphaHi);
    alignas(32) uint8_t one[32] = {1};
    V g = R::load(one);
    if (d % 2 != 0) {
        g = R::bxor(R::template alignDown<31>(R::zero(), g), rsMulTable<R>(g, R::spread(lo), R::spread(hi)));
        lo = rsMulTable<H>(lo, alphaLo, alphaHi);
        hi = rsMulTable<H>(hi, alphaLo, alphaHi);
    }
    if (d >= 2) {
        // a = the pair's first root (lo, hi); its second a alpha.
        const HV nextLo = rsMulTable<H>(lo, alphaLo, alphaHi), nextHi = rsMulTable<H>(hi, alphaLo, alphaHi);
        HV sLo = H::bxor(lo, nextLo), sHi = H::bxor(hi, nextHi);
        HV pLo = rsMulTable<H>(nextLo, lo, hi), pHi = rsMulTable<H>(nextHi, lo, hi);
        const HV a2Lo = rsMulTable<H>(alphaLo, alphaLo, alphaHi), a2Hi = rsMulTable<H>(alphaHi, alphaLo, alphaHi);
        const HV a4Lo = rsMulTable<H>(a2Lo, a2Lo, a2Hi), a4Hi = rsMulTable<H>(a2Hi, a2Lo, a2Hi);
        for (int32_t i = d % 2; i < d; i += 2) {
            const V sg = rsMulTable<R>(g, R::spread(sLo), R::spread(sHi));
            const V pg = rsMulTable<R>(g, R::spread(pLo), R::spread(pHi));
            g = R::bxor(R::bxor(R::template alignDown<30>(R::zero(), g), R::template alignDown<31>(R::zero(), sg)), pg);
            sLo = rsMulTable<H>(sLo, a2Lo, a2Hi);
            sHi = rsMulTable<H>(sHi, a2Lo, a2Hi);
            pLo = rsMulTable<H>(pLo, a4Lo, a4Hi);
            pHi = rsMulTable<H>(pHi, a4Lo, a4Hi);
        }
    }
    // For d < 32, the monic top coefficient in lane d is left out with the lanes above it.
    // word mod g = ((first n - d symbols) x^d mod g) + the last d symbols.
    alignas(32) uint8_t buffer[64];
    RsSliceTables t;
    V r = rsBuildAndDivide<R>(t, rsHighFirst<R>(g, d, buffer), fp, word, n - d);
    alignas(32) uint8_t tail[32] = {};
    std::memcpy(tail, word + n - d, static_cast<size_t>(d));
    r = R::bxor(r, R::load(tail));
    alignas(32) uint8_t out[32];
    R::store(out, r);
    std::memcpy(rem, out, static_cast<size_t>(d));
    return !R::allZero(r);
}

// The rows that rsLanesMul takes for the lanes' points x: p[b] = x 2^b, b = 0 ... 7.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsLanePowersOfTwo(V x, const RsLanesField<R>& f, V* p) noexcept {
    p[0] = x;
    for (int32_t b = 1; b < 8; ++b) p[b] = f.timesX(p[b - 1]);
}

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsRemainderSyndromesSimd(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                                       RsFieldPoly fp, uint8_t* s) noexcept {
    const RsLanesField<R> f(fp);
    alignas(32) uint8_t x[32] = {};
    std::memcpy(x, roots, static_cast<size_t>(d));
    // The remainder's coefficient of x^j is rem[d - 1 - j]. Split by j mod 4,
    // rem(x) = C0(x^4) + x C1(x^4) + x^2 C2(x^4) + x^3 C3(x^4): four Horner chains in
    // y = x^4 that do not wait on one another, then three steps of Horner's rule in x.
    V px[8], p2[8], py[8];
    rsLanePowersOfTwo<R>(R::load(x), f, px);
    rsLanePowersOfTwo<R>(rsLanesMul<R>(px[0], px), f, p2);
    rsLanePowersOfTwo<R>(rsLanesMul<R>(p2[0], p2), f, py);
    const int32_t rounds = (d + 3) / 4;
    V c[4] = {R::zero(), R::zero(), R::zero(), R::zero()};
    for (int32_t a = rounds - 1; a >= 0; --a) {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t j = 4 * a + k;
            const uint8_t coeff = j < d ? rem[d - 1 - j] : uint8_t{0};
            c[k] = R::bxor(rsLanesMul<R>(c[k], py), R::set1(coeff));
        }
    }
    V v = R::bxor(rsLanesMul<R>(c[3], px), c[2]);
    v = R::bxor(rsLanesMul<R>(v, px), c[1]);
    v = R::bxor(rsLanesMul<R>(v, px), c[0]);
    alignas(32) uint8_t out[32];
    R::store(out, v);
    std::memcpy(s, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
