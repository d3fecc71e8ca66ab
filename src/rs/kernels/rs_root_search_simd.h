// Root search of a locator, written once over the lane type L (rs_lanes.h),
// W = L::kWidth points at a time: lane l of block k holds the point alpha^(1 + l + W k).
// With beta = alpha^W,
//
//   lam(alpha^(1 + l + W k)) = sum over i of v_i[l] (beta^k)^i,  v_i[l] = lam[i] alpha^(i (1 + l)),
//
// so the locator's values at block k are the polynomial with the vector coefficients v_i
// evaluated at the constant beta^k: Horner's rule over the terms, one product with the
// block's constant per term (two nibble lookups, tables in registers), the coefficients
// only read.
//
// The coefficients need no lookup per point: the powers alpha^(i (1 + l)) follow term by
// term, each the previous one times the points themselves (a lane-wise product) or, for
// even i, the square of the power of i / 2 (a linear map, two nibble lookups). The nibble
// tables of every constant wanted (lam[i], beta^k) are sums of rows of three small tables
// of multiples built once per call.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_lanes.h"

namespace rux {
namespace {

// Terms whose coefficients are held at a time: the terms i = 64 c ... 64 c + 63 make pass
// c. A locator of degree 64 or more is evaluated in several passes over all points, their
// values summed per point.
constexpr int32_t kSearchTerms = 64;
// Room for those sums at every point in whole pairs of blocks of up to 32 lanes (256, a
// multiple of 64, covers q - 1 <= 255 points).
constexpr int32_t kSearchPoints = 256;

// The nibble tables of any constant c = cl + 16 ch (cl, ch < 16) as sums of rows:
// lo = rows[0][cl] + rows[1][ch] and hi = rows[1][cl] + rows[2][ch], where
// rows[k][n][v] = n v x^(4k) for n, v < 16.
struct SearchRows {
    alignas(16) uint8_t rows[3][16][16];
};

// v = 0 ... 15 in the lanes of a table.
alignas(16) constexpr uint8_t kSearchNibbles[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

template <typename L>
RUX_KERNEL_TARGET inline void buildSearchRows(SearchRows& t, RsFieldPoly fp) noexcept {
    using H = RsLanesOf<L, 16>;
    const RsLanesField<H> f(fp);
    // c[k][v] = v x^k.
    typename H::V c[12];
    c[0] = H::load(kSearchNibbles);
    for (int32_t k = 1; k < 12; ++k) c[k] = f.timesX(c[k - 1]);
    for (int32_t k = 0; k < 3; ++k) {
        typename H::V r[16];
        r[0] = H::zero();
        for (int32_t n = 1; n < 16; ++n) r[n] = H::bxor(r[n & (n - 1)], c[4 * k + __builtin_ctz(static_cast<unsigned>(n))]);
        for (int32_t n = 0; n < 16; ++n) H::store(t.rows[k][n], r[n]);
    }
}

// A constant's two nibble tables from the rows, in every 128-bit half.
template <typename L>
RUX_KERNEL_TARGET inline void constantTables(const SearchRows& sr, uint8_t c, typename L::V& lo,
                                             typename L::V& hi) noexcept {
    const uint32_t cl = c & 15u;
    const uint32_t ch = static_cast<uint32_t>(c) >> 4;
    lo = L::bxor(L::table(sr.rows[0][cl]), L::table(sr.rows[1][ch]));
    hi = L::bxor(L::table(sr.rows[1][cl]), L::table(sr.rows[2][ch]));
}

// The coefficients of the pass being evaluated, v[(i - first) W ...] = v_i, and what the
// next pass's set-up continues from: power = alpha^(i (1 + l)) for the last term i set
// up, powers[i] the same for i < kSearchTerms (the even terms' powers are squares).
template <typename L>
struct SearchTerms {
    using V = typename L::V;
    alignas(L::kWidth) uint8_t v[kSearchTerms * L::kWidth];
    alignas(L::kWidth) uint8_t powers[kSearchTerms * L::kWidth];
    V px[8];  // the points alpha^(1 + l) times 2^b
    V power;
    V squareLo, squareHi;  // the nibble tables of squaring, a linear map
};

// Sets up v_i for i = first ... last of the pass whose terms start at base (base <= first,
// last - base < kSearchTerms), the powers at term first - 1 on entry (first >= 1) and at
// `last` on exit.
template <typename L>
RUX_KERNEL_TARGET inline void setUpTerms(SearchTerms<L>& st, const uint8_t* lam, int32_t base, int32_t first,
                                         int32_t last, const SearchRows& sr) noexcept {
    using V = typename L::V;
    constexpr int32_t W = L::kWidth;
    for (int32_t i = first; i <= last; ++i) {
        if (i % 2 == 0 && i / 2 < kSearchTerms) {
            st.power = rsMulTable<L>(L::load(st.powers + (i / 2) * W), st.squareLo, st.squareHi);
        } else {
            st.power = rsLanesMul<L>(st.power, st.px);
        }
        if (i < kSearchTerms) L::store(st.powers + i * W, st.power);
        V c = L::zero();
        if (lam[i] != 0) {
            V lo, hi;
            constantTables<L>(sr, lam[i], lo, hi);
            c = rsMulTable<L>(st.power, lo, hi);
        }
        L::store(st.v + (i - base) * W, c);
    }
}

// The nibble tables of squaring: lo[v] = v^2 and hi[v] = (16v)^2 for v < 16, the
// diagonals of rows 0 and 2.
RUX_KERNEL_TARGET inline void squareTables(const SearchRows& sr, uint8_t* out) noexcept {
    for (int32_t v = 0; v < 16; ++v) {
        out[v] = sr.rows[0][v][v];
        out[16 + v] = sr.rows[2][v][v];
    }
}

// Horner's rule over the coefficients v_0 ... v_top at the constants of two blocks
// (tables lo0/hi0 and lo1/hi1), the two chains interleaved.
template <typename L>
RUX_KERNEL_TARGET inline void hornerTwoBlocks(const uint8_t* v, int32_t top, typename L::V lo0, typename L::V hi0,
                                              typename L::V lo1, typename L::V hi1, typename L::V& s0,
                                              typename L::V& s1) noexcept {
    constexpr int32_t W = L::kWidth;
    typename L::V a0 = L::load(v + top * W);
    typename L::V a1 = a0;
    for (int32_t i = top - 1; i >= 0; --i) {
        const typename L::V c = L::load(v + i * W);
        a0 = L::bxor(rsMulTable<L>(a0, lo0, hi0), c);
        a1 = L::bxor(rsMulTable<L>(a1, lo1, hi1), c);
    }
    s0 = a0;
    s1 = a1;
}

// The lowest set bit of a mask that is not zero, from 32-bit halves (no run-time helper
// on 32-bit targets).
RUX_KERNEL_TARGET inline int32_t lowestBit(uint32_t m) noexcept { return __builtin_ctz(m); }
RUX_KERNEL_TARGET inline int32_t lowestBit(uint64_t m) noexcept {
    const auto low = static_cast<uint32_t>(m);
    return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(m >> 32));
}

// Records the roots among the W points from alpha^j on (bit l of zeroMask set: the value
// at alpha^(j+l) is zero), in increasing order, up to `degree` in all and not past
// alpha^(q-1). Returns the new count.
template <typename L>
RUX_KERNEL_TARGET inline int32_t recordRoots(typename L::Mask zeroMask, int32_t j, int32_t q1, int32_t degree,
                                             int32_t found, uint8_t* indices) noexcept {
    using Mask = typename L::Mask;
    const int32_t points = q1 - j + 1;
    if (points < L::kWidth) zeroMask &= points > 0 ? static_cast<Mask>((Mask{1} << points) - 1) : Mask{0};
    for (; zeroMask != 0 && found < degree; zeroMask &= zeroMask - 1)
        indices[found++] = static_cast<uint8_t>(q1 - j - lowestBit(zeroMask));
    return found;
}

template <typename L>
RUX_KERNEL_TARGET inline int32_t rootSearchSimd(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                                         uint8_t* indices) noexcept {
    using V = typename L::V;
    constexpr int32_t W = L::kWidth;
    const int32_t q1 = ff.q1;
    SearchRows sr;
    buildSearchRows<L>(sr, ff.poly);

    // The first W points alpha^1 ... alpha^W and their multiples by 2^b.
    SearchTerms<L> st;
    if (2 * q1 > W) {
        st.px[0] = L::loadu(ff.exp + 1);
    } else {
        alignas(L::kWidth) uint8_t first[L::kWidth];
        for (int32_t l = 0, k = 1; l < W; ++l, k = ff.advance(k, 1)) first[l] = ff.pow(k);
        st.px[0] = L::load(first);
    }
    const RsLanesField<L> field(ff.poly);
    for (int32_t b = 1; b < 8; ++b) st.px[b] = field.timesX(st.px[b - 1]);
    alignas(16) uint8_t square[32];
    squareTables(sr, square);
    st.squareLo = L::table(square);
    st.squareHi = L::table(square + 16);
    // Term 0: the constant, at power 1.
    st.power = L::set1(1);
    L::store(st.powers, st.power);
    L::store(st.v, L::set1(lam[0]));

    // beta^k = alpha^(W k) for the blocks k, k + 1.
    const int32_t stepW = W % q1;
    int32_t found = 0;
    if (degree < kSearchTerms) {
        // One pass, two blocks at a time, stopped as soon as every root is found.
        setUpTerms(st, lam, 0, 1, degree, sr);
        for (int32_t j = 1, e = 0; j <= q1 && found < degree; j += 2 * W) {
            const int32_t e1 = ff.advance(e, stepW);
            V lo0, hi0, lo1, hi1, s0, s1;
            constantTables<L>(sr, ff.pow(e), lo0, hi0);
            constantTables<L>(sr, ff.pow(e1), lo1, hi1);
            hornerTwoBlocks<L>(st.v, degree, lo0, hi0, lo1, hi1, s0, s1);
            found = recordRoots<L>(L::zeroLanes(s0), j, q1, degree, found, indices);
            found = recordRoots<L>(L::zeroLanes(s1), j + W, q1, degree, found, indices);
            e = ff.advance(e1, stepW);
        }
        return found;
    }
    // Passes of kSearchTerms terms: pass c adds beta^(k 64 c) times its own polynomial's
    // value at beta^k to the sums of block k.
    alignas(L::kWidth) uint8_t sums[kSearchPoints] = {};
    for (int32_t first = 0; first <= degree; first += kSearchTerms) {
        const int32_t last = degree - first < kSearchTerms ? degree : first + kSearchTerms - 1;
        setUpTerms(st, lam, first, first == 0 ? 1 : first, last, sr);
        // Exponents of beta^k and of the pass's factor beta^(64 c k), k = 0, 1, ...
        const int32_t stepPass = rsFoldExponent(stepW * (first % q1), q1, ff.m);
        for (int32_t j = 0, e = 0, f = 0; j < q1; j += 2 * W) {
            const int32_t e1 = ff.advance(e, stepW);
            const int32_t f1 = ff.advance(f, stepPass);
            V lo0, hi0, lo1, hi1, s0, s1;
            constantTables<L>(sr, ff.pow(e), lo0, hi0);
            constantTables<L>(sr, ff.pow(e1), lo1, hi1);
            hornerTwoBlocks<L>(st.v, last - first, lo0, hi0, lo1, hi1, s0, s1);
            constantTables<L>(sr, ff.pow(f), lo0, hi0);
            constantTables<L>(sr, ff.pow(f1), lo1, hi1);
            L::store(sums + j, L::bxor(L::load(sums + j), rsMulTable<L>(s0, lo0, hi0)));
            L::store(sums + j + W, L::bxor(L::load(sums + j + W), rsMulTable<L>(s1, lo1, hi1)));
            e = ff.advance(e1, stepW);
            f = ff.advance(f1, stepPass);
        }
    }
    for (int32_t j = 0; j < q1 && found < degree; j += W)
        found = recordRoots<L>(L::zeroLanes(L::load(sums + j)), j + 1, q1, degree, found, indices);
    return found;
}

}  // namespace
}  // namespace rux
