// Massey's shift-register synthesis, written once over the lane type L (rs_lanes.h), for
// n - k = d <= 32 check symbols: Lambda and the correction polynomial B are rows of 32
// lanes (RsLanesOf<L, 32>), coefficient i in lane i.
//
// Discrepancy of step K: the lane-wise product of Lambda with the syndromes' window
// s_K, s_(K-1), ..., s_(K-31) (lane i holds s_(K-i), 0 outside 0 ... d), summed over the
// lanes. The window is read from a reversed copy of the syndromes, beside its multiples by
// 2^b, so the product is rsLanesMul's sum of selected rows with no table per step. The
// update Lambda + Delta B is one product of a row with a constant (its nibble tables from
// the rows of multiples of the root search): B is divided by its discrepancy Delta_B when
// it is taken from Lambda, a product the next discrepancy does not wait on, so that no
// logarithm lies between one step's discrepancy and the next.
//
// Steps go in pairs: with Lambda' = Lambda + Delta_K B, the second discrepancy is
// disc(Lambda, K+1) + Delta_K disc(B, K+1), so the three sums come from the rows of step K
// at once and the second step's update does not wait for the first's.
//
// Coefficient 32: deg Lambda <= L < K <= 32 before the update of every step, so the
// discrepancies never reach it; Lambda reaches degree 32 only by the update of step 32,
// from B's coefficient 32 (B's lane 31 before its shift at step 31), which is kept apart.
// The evaluator S * Lambda mod x^(L+1) is the low part of the product (rs_product_simd.h).
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_lanes.h"
#include "rs/kernels/rs_product_simd.h"
#include "rs/kernels/rs_root_search_simd.h"

namespace rux {
namespace {

// The sum of a row's lanes: the halves folded down to 8 lanes, then two words.
template <typename R>
RUX_KERNEL_TARGET inline uint8_t masseyLaneSum(typename R::V v) noexcept {
    v = R::bxor(v, R::template alignDown<16>(v, R::zero()));
    v = R::bxor(v, R::template alignDown<8>(v, R::zero()));
    uint32_t w = R::template word32<0>(v) ^ R::template word32<1>(v);
    w ^= w >> 16;
    w ^= w >> 8;
    return static_cast<uint8_t>(w);
}

// v x lane by lane for the points x whose multiples are px[b] = x 2^b: the selected
// multiples summed as a tree, so that the sum waits on the shifts of v alone.
template <typename R>
RUX_KERNEL_TARGET inline typename R::V masseyLanesMul(typename R::V v, const typename R::V* px) noexcept {
    typename R::V t[8];
    t[7] = R::ifTop(v, px[7]);
    for (int32_t b = 6; b >= 0; --b) {
        v = R::shl1(v);
        t[b] = R::ifTop(v, px[b]);
    }
    return R::bxor(R::bxor(R::bxor(t[0], t[1]), R::bxor(t[2], t[3])), R::bxor(R::bxor(t[4], t[5]), R::bxor(t[6], t[7])));
}

template <typename L>
RUX_KERNEL_TARGET inline bool masseySimd(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda,
                                         int32_t* lambdaDeg, uint8_t* omega, int32_t* omegaDeg,
                                         const RsFastField& ff) noexcept {
    using R = RsLanesOf<L, 32>;
    using V = typename R::V;
    const int32_t e = *lambdaDeg;
    const int32_t q1 = ff.q1;
    const RsLanesField<R> f(ff.poly);

    // win[b][63 - m] = s_m 2^b for m = 0 ... sDeg, 0 elsewhere: lanes 63 - K ... 94 - K of
    // win[b] are the window of step K times 2^b.
    alignas(32) uint8_t win[8][96] = {};
    for (int32_t m = 0; m <= sDeg; ++m) win[0][63 - m] = s[m];
    for (int32_t b = 1; b < 8; ++b)
        for (int32_t k = 0; k < 96; k += 32) R::store(win[b] + k, f.timesX(R::load(win[b - 1] + k)));
    SearchRows sr;
    buildSearchRows<L>(sr, ff.poly);

    alignas(32) uint8_t row[64] = {};
    for (int32_t i = 0; i <= e; ++i) row[i] = lambda[i];
    V lam = R::load(row);
    uint8_t lamTop = row[32];
    // B = x Lambda, its coefficient 32 Lambda's 31.
    V b = R::template alignDown<31>(R::zero(), lam);
    uint8_t bTop = row[31];
    int32_t length = e;
    bool changed = false;

    // The discrepancy of the row v at step K.
    const auto discrepancy = [&](V v, int32_t step) RUX_KERNEL_TARGET {
        V px[8];
        for (int32_t k = 0; k < 8; ++k) px[k] = R::loadu(win[k] + 63 - step);
        return masseyLaneSum<R>(masseyLanesMul<R>(v, px));
    };
    // Step K with its discrepancy delta: the update, the length rule, B = x B.
    const auto update = [&](int32_t step, uint8_t delta) RUX_KERNEL_TARGET {
        if (delta != 0) {
            // Lambda = Lambda + Delta B, B already divided by its discrepancy.
            V lo, hi;
            constantTables<R>(sr, delta, lo, hi);
            const V next = R::bxor(lam, rsMulTable<R>(b, lo, hi));
            const auto nextTop = static_cast<uint8_t>(lamTop ^ ff.mul(delta, bTop));
            if (2 * length < step + e) {
                // B = the previous Lambda / Delta, which the next discrepancy does not
                // wait on.
                const uint8_t inverse = ff.pow(q1 - ff.log[delta]);
                V ilo, ihi;
                constantTables<R>(sr, inverse, ilo, ihi);
                b = rsMulTable<R>(lam, ilo, ihi);
                bTop = ff.mul(lamTop, inverse);
                length = step + e - length;
            }
            lam = next;
            lamTop = nextTop;
            changed = true;
        }
        // B = x B; its coefficient 32 matters only at step 32.
        if (step == 31) {
            R::store(row, b);
            bTop = row[31];
        }
        b = R::template alignDown<31>(R::zero(), b);
    };

    // Two steps at a time: with Lambda' = Lambda + Delta_K B the next discrepancy is
    // Delta_(K+1) = disc(Lambda, K+1) + Delta_K disc(B, K+1), all three sums taken from
    // the rows of step K at once, so that the second step does not wait on the first's
    // update. (B's coefficient 32 is 0 before step 32 and no discrepancy reads it.)
    int32_t step = e + 1;
    for (; step + 1 <= d; step += 2) {
        const uint8_t d0 = discrepancy(lam, step);
        const uint8_t d1 = discrepancy(lam, step + 1);
        const uint8_t d2 = discrepancy(b, step + 1);
        update(step, d0);
        update(step + 1, static_cast<uint8_t>(d1 ^ ff.mul(d0, d2)));
    }
    if (step <= d) update(step, discrepancy(lam, step));

    // Lambda out, up to its degree.
    R::store(row, lam);
    row[32] = lamTop;
    int32_t lamDeg = 32;
    if (lamTop == 0) {
        const auto nz = static_cast<uint32_t>(~R::zeroLanes(lam));
        lamDeg = nz == 0 ? 0 : 31 - __builtin_clz(nz);
    }
    for (int32_t i = 0; i <= lamDeg; ++i) lambda[i] = row[i];
    *lambdaDeg = lamDeg;

    // Omega = S * Lambda mod x^(L+1) (rs_product_simd.h), then zeros up to top.
    int32_t top = lamDeg + sDeg;
    if (top > d) top = d;
    const int32_t last = top < length ? top : length;
    mulLowRows<L>(s, sDeg, lambda, lamDeg, last, ff, sr, omega);
    for (int32_t p = last + 1; p <= top; ++p) omega[p] = 0;
    int32_t w = top;
    while (w > 0 && omega[w] == 0) --w;
    *omegaDeg = w;
    return changed;
}

}  // namespace
}  // namespace rux
