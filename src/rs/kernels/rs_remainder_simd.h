// The SIMD division by a monic divisor g of degree d <= 32, written once over a lane type
// R of 32 lanes (rs_lanes.h; RsLanesOf<L, 32> of the instruction set's own), the
// remainder held in one row of R, eight symbols per step. The running remainder r (coefficient of x^(d-1)
// first) takes the next eight symbols u of the dividend as r' = ((r + u x^(d-8)) x^8) mod g:
// its eight top coefficients (with u added) each leave the register and come back as
// c * (x^(d+7-s) mod g), s = 0 ... 7, while the rest moves up eight places. The eight
// lookups are independent of one another, so a step waits on one round of loads instead
// of eight.
//
// The tables hold, for each slice s, the multiples of p_s = x^(d+7-s) mod g by every
// nibble value: c p_s and 16c p_s. They are built from the field polynomial alone: the
// multiples of p_s by x^b follow from one another by element-wise products with x.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_lanes.h"

namespace rux {
namespace {

inline constexpr int32_t kRsSlices = 8;

struct RsSliceTables {
    alignas(32) uint8_t lo[kRsSlices][16][32];
    alignas(32) uint8_t hi[kRsSlices][16][32];
};

// rows[c] = the sum of b[k] over the bits k set in c, c = 0 ... 15, straight-line so that
// every row is formed in registers and stored once, whatever the optimisation level.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsNibbleRows(uint8_t (*rows)[32], V b0, V b1, V b2, V b3) noexcept {
    const V r3 = R::bxor(b0, b1), r5 = R::bxor(b2, b0), r6 = R::bxor(b2, b1), r7 = R::bxor(b2, r3);
    R::store(rows[0], R::zero());
    R::store(rows[1], b0);
    R::store(rows[2], b1);
    R::store(rows[3], r3);
    R::store(rows[4], b2);
    R::store(rows[5], r5);
    R::store(rows[6], r6);
    R::store(rows[7], r7);
    R::store(rows[8], b3);
    R::store(rows[9], R::bxor(b3, b0));
    R::store(rows[10], R::bxor(b3, b1));
    R::store(rows[11], R::bxor(b3, r3));
    R::store(rows[12], R::bxor(b3, b2));
    R::store(rows[13], R::bxor(b3, r5));
    R::store(rows[14], R::bxor(b3, r6));
    R::store(rows[15], R::bxor(b3, r7));
}

// The rows of slice s from its polynomial p: p x^b for b = 0 ... 7 by element-wise
// products with x, the low nibble's rows from b < 4, the high nibble's from b >= 4.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsSliceRows(RsSliceTables& t, int32_t s, V p, const RsLanesField<R>& f) noexcept {
    const V b1 = f.timesX(p), b2 = f.timesX(b1), b3 = f.timesX(b2);
    const V b4 = f.timesX(b3), b5 = f.timesX(b4), b6 = f.timesX(b5), b7 = f.timesX(b6);
    rsNibbleRows<R>(t.lo[s], p, b1, b2, b3);
    rsNibbleRows<R>(t.hi[s], b4, b5, b6, b7);
}

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsSliceRow(const RsSliceTables& t, int32_t s, uint32_t c) noexcept {
    return R::bxor(R::load(t.lo[s][c & 15u]), R::load(t.hi[s][(c >> 4) & 15u]));
}

// Tables for the divisor whose tail is gHigh[0 ... d-1] = g[d-1], g[d-2], ..., g[0]
// (zero from index d on, 32 bytes).
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsBuildSliceTables(RsSliceTables& t, const uint8_t* gHigh, RsFieldPoly fp) noexcept {
    const RsLanesField<R> f(fp);
    constexpr int32_t last = kRsSlices - 1;
    V p = R::loadu(gHigh);  // x^d mod g
    rsSliceRows(t, last, p, f);
    for (int32_t s = last - 1; s >= 0; --s) {
        // x p mod g: p moved up one place, its leading coefficient coming back through the
        // last slice.
        const uint32_t lead = R::template word32<0>(p) & 0xFFu;
        p = R::bxor(R::template alignDown<1>(p, R::zero()), rsSliceRow<R>(t, last, lead));
        rsSliceRows(t, s, p, f);
    }
}

// Row `scaled` / 4 of slice s of a table (lo or hi), for an offset in units of 8 bytes.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsScaledRow(const uint8_t* table, int32_t s, uint32_t scaled) noexcept {
    return R::load(table + s * 512 + 8 * static_cast<size_t>(scaled));
}

// rem[0 ... d-1] = (head(x) x^d) mod g, head = head[0 ... count-1] highest power first.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsDivideRows(const RsSliceTables& t, const uint8_t* head, int32_t count) noexcept {
    constexpr int32_t last = kRsSlices - 1;
    V r = R::zero();
    int32_t i = 0;
    // Single steps until the rest is a multiple of eight.
    for (; i < count % kRsSlices; ++i) {
        const uint32_t c = (R::template word32<0>(r) ^ head[i]) & 0xFFu;
        r = R::bxor(R::template alignDown<1>(r, R::zero()), rsSliceRow<R>(t, last, c));
    }
    // The sixteen nibbles of the eight feedback symbols, each as its row's offset in units
    // of 8 bytes (nibble * 4, one byte each), so that an address is one scaled index.
    const uint8_t* lo = reinterpret_cast<const uint8_t*>(t.lo);
    const uint8_t* hi = reinterpret_cast<const uint8_t*>(t.hi);
    for (; i < count; i += kRsSlices) {
        uint32_t in0, in1;
        std::memcpy(&in0, head + i, 4);
        std::memcpy(&in1, head + i + 4, 4);
        const uint32_t c0 = R::template word32<0>(r) ^ in0;
        const uint32_t c1 = R::template word32<1>(r) ^ in1;
        const uint32_t l0 = (c0 << 2) & 0x3C3C3C3Cu, h0 = (c0 >> 2) & 0x3C3C3C3Cu;
        const uint32_t l1 = (c1 << 2) & 0x3C3C3C3Cu, h1 = (c1 >> 2) & 0x3C3C3C3Cu;
        const V a = R::bxor(R::bxor(rsScaledRow<R>(lo, 0, l0 & 0xFFu), rsScaledRow<R>(hi, 0, h0 & 0xFFu)),
                               R::bxor(rsScaledRow<R>(lo, 1, (l0 >> 8) & 0xFFu), rsScaledRow<R>(hi, 1, (h0 >> 8) & 0xFFu)));
        const V b = R::bxor(R::bxor(rsScaledRow<R>(lo, 2, (l0 >> 16) & 0xFFu), rsScaledRow<R>(hi, 2, (h0 >> 16) & 0xFFu)),
                               R::bxor(rsScaledRow<R>(lo, 3, l0 >> 24), rsScaledRow<R>(hi, 3, h0 >> 24)));
        const V e = R::bxor(R::bxor(rsScaledRow<R>(lo, 4, l1 & 0xFFu), rsScaledRow<R>(hi, 4, h1 & 0xFFu)),
                               R::bxor(rsScaledRow<R>(lo, 5, (l1 >> 8) & 0xFFu), rsScaledRow<R>(hi, 5, (h1 >> 8) & 0xFFu)));
        const V g = R::bxor(R::bxor(rsScaledRow<R>(lo, 6, (l1 >> 16) & 0xFFu), rsScaledRow<R>(hi, 6, (h1 >> 16) & 0xFFu)),
                               R::bxor(rsScaledRow<R>(lo, 7, l1 >> 24), rsScaledRow<R>(hi, 7, h1 >> 24)));
        r = R::bxor(R::template alignDown<8>(r, R::zero()), R::bxor(R::bxor(a, b), R::bxor(e, g)));
    }
    return r;
}

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsRemainderSimd(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                                              int32_t count, uint8_t* rem) noexcept {
    alignas(32) uint8_t gHigh[32] = {};
    for (int32_t i = 0; i < d; ++i) gHigh[i] = g[d - 1 - i];
    RsSliceTables t;
    rsBuildSliceTables<R>(t, gHigh, fp);
    alignas(32) uint8_t out[32];
    R::store(out, rsDivideRows<R>(t, head, count));
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
