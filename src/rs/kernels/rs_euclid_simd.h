// Euclid's algorithm for the key equation, written once over the lane type L
// (rs_lanes.h), for n - k = d <= 32 check symbols: each remainder and each auxiliary is
// one row of 32 lanes (RsLanesOf<L, 32>), and a step is a few products of rows with
// constants, the quotient's coefficients (two nibble lookups each, tables from the rows
// of multiples of the root search), with no logarithm per coefficient.
//
// The remainders' coefficients 0 ... 31 are in their rows; only x^(d+1) and S can reach
// x^32 and x^33, which are kept beside them and read when the quotient is found from the
// leading coefficients. The products in the rows are exact in every lane below 32: lane i
// of r_prev - q r_cur takes q's terms at lanes i - j >= 0 of r_cur, so the lanes from
// deg r_cur up come out 0 and the lanes below are the remainder. The auxiliaries have
// degree at most d - delta <= 32 - 16 and fit their rows whole.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_lanes.h"
#include "rs/kernels/rs_root_search_simd.h"

namespace rux {
namespace {

// Storage of one polynomial: its row and the two places above it.
constexpr int32_t kEuclidRow = 64;

// v x^j for a row v: lanes moved up by j, 0 shifted in; j >= 2 through `room`
// (3 * 32 bytes, the first 32 zero).
template <typename R>
RUX_KERNEL_TARGET inline typename R::V euclidShift(typename R::V v, int32_t j, uint8_t* room) noexcept {
    if (j == 0) return v;
    if (j == 1) return R::template alignDown<31>(R::zero(), v);
    R::storeu(room + 32, v);
    return R::loadu(room + 32 - j);
}

template <typename L>
RUX_KERNEL_TARGET inline int32_t euclidSimd(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta,
                                            const RsFastField& ff, uint8_t* lambda, uint8_t* omega,
                                            int32_t* omegaDeg) noexcept {
    using R = RsLanesOf<L, 32>;
    using V = typename R::V;
    if (sDeg <= delta) {
        // S is the last remainder already: Lambda = 1, Omega = S.
        for (int32_t i = 0; i <= sDeg; ++i) omega[i] = s[i];
        *omegaDeg = sDeg;
        lambda[0] = 1;
        return 0;
    }
    SearchRows sr;
    buildSearchRows<L>(sr, ff.poly);

    alignas(32) uint8_t rs[3][kEuclidRow] = {};
    alignas(32) uint8_t ts[3][kEuclidRow] = {};
    alignas(32) uint8_t roomR[96] = {};
    alignas(32) uint8_t roomT[96] = {};
    rs[0][d + 1] = 1;
    for (int32_t i = 0; i <= sDeg; ++i) rs[1][i] = s[i];
    ts[1][0] = 1;
    int32_t rPrev = 0, rCur = 1, rNext = 2;
    int32_t tPrev = 0, tCur = 1, tNext = 2;
    int32_t da = d + 1, db = sDeg, tDeg = 0;
    uint8_t qc[kEuclidRow];

    while (db > delta) {
        const uint8_t* a = rs[rPrev];
        const uint8_t* b = rs[rCur];
        const int32_t qd = da - db;
        const int32_t divisor = ff.q1 - ff.log[b[db]];  // 1 / lead as an exponent
        if (qd == 1) {
            qc[1] = ff.mulExp(a[da], divisor);
            qc[0] = ff.mulExp(static_cast<uint8_t>(a[db] ^ ff.mul(qc[1], b[db - 1])), divisor);
        } else {
            // Long division on the leading coefficients a[db ... da] alone, in a copy.
            uint8_t top[kEuclidRow];
            for (int32_t k = 0; k < kEuclidRow; ++k) top[k] = a[k];
            for (int32_t j = qd; j >= 0; --j) {
                const uint8_t c = ff.mulExp(top[db + j], divisor);
                qc[j] = c;
                for (int32_t i = 1; i <= j && i <= db; ++i)
                    top[db + j - i] = static_cast<uint8_t>(top[db + j - i] ^ ff.mul(c, b[db - i]));
            }
        }

        // r_next = r_prev + q r_cur, t_next = t_prev + q t_cur.
        const V bv = R::load(b);
        const V tv = R::load(ts[tCur]);
        V r = R::load(a);
        V t = R::load(ts[tPrev]);
        for (int32_t j = 0; j <= qd; ++j) {
            if (qc[j] == 0) continue;
            V lo, hi;
            constantTables<R>(sr, qc[j], lo, hi);
            r = R::bxor(r, rsMulTable<R>(euclidShift<R>(bv, j, roomR), lo, hi));
            t = R::bxor(t, rsMulTable<R>(euclidShift<R>(tv, j, roomT), lo, hi));
        }
        R::store(rs[rNext], r);
        R::store(ts[tNext], t);

        // The new degrees from the lanes that are not zero: the remainder's below db.
        const uint32_t below = db >= 32 ? ~0u : (1u << db) - 1u;
        const auto rMask = static_cast<uint32_t>(~R::zeroLanes(r)) & below;
        const auto tMask = static_cast<uint32_t>(~R::zeroLanes(t));
        da = db;
        db = rMask == 0 ? 0 : 31 - __builtin_clz(rMask);
        tDeg = tMask == 0 ? 0 : 31 - __builtin_clz(tMask);

        rsEuclidRotate(rPrev, rCur, rNext);
        rsEuclidRotate(tPrev, tCur, tNext);
        rs[rNext][32] = 0;
        rs[rNext][33] = 0;
    }

    for (int32_t i = 0; i <= db; ++i) omega[i] = rs[rCur][i];
    *omegaDeg = db;
    for (int32_t i = 0; i <= tDeg; ++i) lambda[i] = ts[tCur][i];
    return tDeg;
}

}  // namespace
}  // namespace rux
