// Massey's shift-register synthesis, written once over the lane type L (rs_lanes.h), for
// n - k = d <= 32 check symbols: Lambda and the correction polynomial B are rows of 32
// lanes (RsLanesOf<L, 32>), coefficient i in lane i.
//
// The discrepancies are not summed step by step: beside Lambda and B the synthesis keeps
// the rows of their products with the syndromes, D = S Lambda and T = S B, from the
// current step's coefficient on (lane j of D at step K is coefficient K + j of S Lambda,
// lane j of T coefficient K + j of S B). The discrepancy of step K is then lane 0 of D.
// Every change of Lambda or B is a change of D or T by the same product with a constant:
// Lambda + Delta B goes with D + Delta T, B = Lambda / Delta with T = D / Delta, and
// B = x B leaves T as it is (coefficient K + 1 of x S B is coefficient K of S B) while D
// moves down one lane. B is divided by its discrepancy when it is taken from Lambda, so
// the update is one product of each row by Delta (its nibble tables from the rows of
// multiples of the root search), and the inverse of Delta lies on no path from one
// step's discrepancy to the next.
// Steps go in pairs: the second discrepancy is lane 1 of D + Delta_K T, a product of
// bytes of the rows as they are before the first update, so that the second step's
// tables do not wait for the first step's rows.
//
// Lanes of coefficients above d hold sums over the stored syndromes only, or zeros moved
// in from above; no lane operation mixes coefficients, and only lanes of coefficients up
// to d are ever read.
//
// Once the lanes of D for the remaining steps are all zero, Lambda generates every later
// syndrome and those steps would change nothing: the synthesis stops there.
//
// Coefficient 32: deg Lambda <= L < K <= 32 before the update of every step, so Lambda
// reaches degree 32 only by the update of step 32, from B's coefficient 32 (B's lane 31
// before its shift at step 31), which is kept apart. The evaluator S * Lambda mod x^(L+1)
// is the low part of the product (rs_product_simd.h).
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

template <typename L>
RUX_KERNEL_TARGET inline bool masseySimd(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda,
                                         int32_t* lambdaDeg, uint8_t* omega, int32_t* omegaDeg,
                                         const RsFastField& ff) noexcept {
    using R = RsLanesOf<L, 32>;
    using V = typename R::V;
    const int32_t e = *lambdaDeg;
    const int32_t q1 = ff.q1;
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

    if (e < d) {
        // sx[32 + m] = s_m for m = 0 ... sDeg, 0 elsewhere: lane j of the row at
        // sx + 32 + c - i is s_(c + j - i).
        alignas(32) uint8_t sx[128] = {};
        for (int32_t m = 0; m <= sDeg; ++m) sx[32 + m] = s[m];
        // D from coefficient e + 1 of S Lambda on, T = S x Lambda from the same one, that
        // is S Lambda from coefficient e.
        V dv = R::zero();
        V tv = R::zero();
        for (int32_t i = 0; i <= e; ++i) {
            const uint8_t c = row[i];
            if (c == 0) continue;
            const V sd = R::loadu(sx + 33 + e - i);
            const V st = R::loadu(sx + 32 + e - i);
            if (c == 1) {
                dv = R::bxor(dv, sd);
                tv = R::bxor(tv, st);
            } else {
                V lo, hi;
                constantTables<R>(sr, c, lo, hi);
                dv = R::bxor(dv, rsMulTable<R>(sd, lo, hi));
                tv = R::bxor(tv, rsMulTable<R>(st, lo, hi));
            }
        }
        // Step K with its discrepancy delta: the update, the length rule, B = x B and D
        // down one lane. True once the discrepancies of the steps after K are all 0.
        const auto advance = [&](int32_t step, uint8_t delta) RUX_KERNEL_TARGET {
            if (delta != 0) {
                // Lambda = Lambda + Delta B and D = D + Delta T, B and T already divided
                // by B's discrepancy.
                V lo, hi;
                constantTables<R>(sr, delta, lo, hi);
                const V next = R::bxor(lam, rsMulTable<R>(b, lo, hi));
                const V nextD = R::bxor(dv, rsMulTable<R>(tv, lo, hi));
                const auto nextTop = static_cast<uint8_t>(lamTop ^ ff.mul(delta, bTop));
                if (2 * length < step + e) {
                    // B = the previous Lambda / Delta, T = the previous D / Delta.
                    const uint8_t inverse = ff.pow(q1 - ff.log[delta]);
                    V ilo, ihi;
                    constantTables<R>(sr, inverse, ilo, ihi);
                    b = rsMulTable<R>(lam, ilo, ihi);
                    tv = rsMulTable<R>(dv, ilo, ihi);
                    bTop = ff.mul(lamTop, inverse);
                    length = step + e - length;
                }
                lam = next;
                lamTop = nextTop;
                dv = nextD;
                changed = true;
            }
            // B = x B (T stays), D down to the next step's coefficient. B's coefficient 32
            // matters only at step 32.
            if (step == 31) {
                R::store(row, b);
                bTop = row[31];
            }
            b = R::template alignDown<31>(R::zero(), b);
            dv = R::template alignDown<1>(dv, R::zero());
            // The discrepancies of steps step + 1 ... d, were Lambda to stay as it is.
            const uint32_t rest = d - step >= 32 ? ~0u : (1u << (d - step)) - 1u;
            return (static_cast<uint32_t>(R::zeroLanes(dv)) & rest) == rest;
        };
        // Two steps at a time: the second discrepancy is lane 1 of D + Delta_K T, taken
        // from lanes 1 of D and T before the first update, so that the second step's
        // tables do not wait for the first step's rows.
        int32_t step = e + 1;
        bool settled = false;
        for (; step + 1 <= d; step += 2) {
            const uint32_t dw = R::template word32<0>(dv);
            const uint32_t tw = R::template word32<0>(tv);
            const auto d0 = static_cast<uint8_t>(dw);
            const auto d1 = static_cast<uint8_t>((dw >> 8) ^ ff.mul(d0, static_cast<uint8_t>(tw >> 8)));
            if (advance(step, d0) || advance(step + 1, d1)) {
                settled = true;
                break;
            }
        }
        if (!settled && step <= d) advance(step, static_cast<uint8_t>(R::template word32<0>(dv)));
    }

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
