// The SIMD division by a monic divisor g of degree d <= 32, written once over the row type
// (rs_row32.h), eight symbols per step. The running remainder r (coefficient of x^(d-1)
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
// Included by rs_remainder_<isa>.cpp and rs_syndromes_<isa>.cpp after they define
// RUX_KERNEL_TARGET.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_row32.h"

namespace rux {
namespace {

inline constexpr int32_t kRsSlices = 8;

struct RsSliceTables {
    alignas(32) uint8_t lo[kRsSlices][16][32];
    alignas(32) uint8_t hi[kRsSlices][16][32];
};

// rows[c] = the sum of b[k] over the bits k set in c, c = 0 ... 15, straight-line so that
// every row is formed in registers and stored once, whatever the optimisation level.
template <typename Row>
RUX_KERNEL_TARGET inline void rsNibbleRows(uint8_t (*rows)[32], Row b0, Row b1, Row b2, Row b3) noexcept {
    const Row r3 = Row::add(b0, b1), r5 = Row::add(b2, b0), r6 = Row::add(b2, b1), r7 = Row::add(b2, r3);
    Row::storeAligned(rows[0], Row::zero());
    Row::storeAligned(rows[1], b0);
    Row::storeAligned(rows[2], b1);
    Row::storeAligned(rows[3], r3);
    Row::storeAligned(rows[4], b2);
    Row::storeAligned(rows[5], r5);
    Row::storeAligned(rows[6], r6);
    Row::storeAligned(rows[7], r7);
    Row::storeAligned(rows[8], b3);
    Row::storeAligned(rows[9], Row::add(b3, b0));
    Row::storeAligned(rows[10], Row::add(b3, b1));
    Row::storeAligned(rows[11], Row::add(b3, r3));
    Row::storeAligned(rows[12], Row::add(b3, b2));
    Row::storeAligned(rows[13], Row::add(b3, r5));
    Row::storeAligned(rows[14], Row::add(b3, r6));
    Row::storeAligned(rows[15], Row::add(b3, r7));
}

// The rows of slice s from its polynomial p: p x^b for b = 0 ... 7 by element-wise
// products with x, the low nibble's rows from b < 4, the high nibble's from b >= 4.
template <typename Row>
RUX_KERNEL_TARGET inline void rsSliceRows(RsSliceTables& t, int32_t s, Row p, const RsRowField<Row>& f) noexcept {
    const Row b1 = f.timesX(p), b2 = f.timesX(b1), b3 = f.timesX(b2);
    const Row b4 = f.timesX(b3), b5 = f.timesX(b4), b6 = f.timesX(b5), b7 = f.timesX(b6);
    rsNibbleRows(t.lo[s], p, b1, b2, b3);
    rsNibbleRows(t.hi[s], b4, b5, b6, b7);
}

template <typename Row>
RUX_KERNEL_TARGET inline Row rsSliceRow(const RsSliceTables& t, int32_t s, uint32_t c) noexcept {
    return Row::add(Row::loadAligned(t.lo[s][c & 15u]), Row::loadAligned(t.hi[s][(c >> 4) & 15u]));
}

// Tables for the divisor whose tail is gHigh[0 ... d-1] = g[d-1], g[d-2], ..., g[0]
// (zero from index d on, 32 bytes).
template <typename Row>
RUX_KERNEL_TARGET inline void rsBuildSliceTables(RsSliceTables& t, const uint8_t* gHigh, RsFieldPoly fp) noexcept {
    const RsRowField<Row> f(fp);
    constexpr int32_t last = kRsSlices - 1;
    Row p = Row::load(gHigh);  // x^d mod g
    rsSliceRows(t, last, p, f);
    for (int32_t s = last - 1; s >= 0; --s) {
        // x p mod g: p moved up one place, its leading coefficient coming back through the
        // last slice.
        const uint32_t lead = Row::first4(p) & 0xFFu;
        p = Row::add(Row::template down<1>(p), rsSliceRow<Row>(t, last, lead));
        rsSliceRows(t, s, p, f);
    }
}

// Row `scaled` / 4 of slice s of a table (lo or hi), for an offset in units of 8 bytes.
template <typename Row>
RUX_KERNEL_TARGET inline Row rsScaledRow(const uint8_t* table, int32_t s, uint32_t scaled) noexcept {
    return Row::loadAligned(table + s * 512 + 8 * static_cast<size_t>(scaled));
}

// rem[0 ... d-1] = (head(x) x^d) mod g, head = head[0 ... count-1] highest power first.
template <typename Row>
RUX_KERNEL_TARGET inline Row rsDivideRows(const RsSliceTables& t, const uint8_t* head, int32_t count) noexcept {
    constexpr int32_t last = kRsSlices - 1;
    Row r = Row::zero();
    int32_t i = 0;
    // Single steps until the rest is a multiple of eight.
    for (; i < count % kRsSlices; ++i) {
        const uint32_t c = (Row::first4(r) ^ head[i]) & 0xFFu;
        r = Row::add(Row::template down<1>(r), rsSliceRow<Row>(t, last, c));
    }
    // The sixteen nibbles of the eight feedback symbols, each as its row's offset in units
    // of 8 bytes (nibble * 4, one byte each), so that an address is one scaled index.
    const uint8_t* lo = reinterpret_cast<const uint8_t*>(t.lo);
    const uint8_t* hi = reinterpret_cast<const uint8_t*>(t.hi);
    for (; i < count; i += kRsSlices) {
        uint32_t in0, in1;
        std::memcpy(&in0, head + i, 4);
        std::memcpy(&in1, head + i + 4, 4);
        const uint32_t c0 = Row::first4(r) ^ in0;
        const uint32_t c1 = Row::second4(r) ^ in1;
        const uint32_t l0 = (c0 << 2) & 0x3C3C3C3Cu, h0 = (c0 >> 2) & 0x3C3C3C3Cu;
        const uint32_t l1 = (c1 << 2) & 0x3C3C3C3Cu, h1 = (c1 >> 2) & 0x3C3C3C3Cu;
        const Row a = Row::add(Row::add(rsScaledRow<Row>(lo, 0, l0 & 0xFFu), rsScaledRow<Row>(hi, 0, h0 & 0xFFu)),
                               Row::add(rsScaledRow<Row>(lo, 1, (l0 >> 8) & 0xFFu), rsScaledRow<Row>(hi, 1, (h0 >> 8) & 0xFFu)));
        const Row b = Row::add(Row::add(rsScaledRow<Row>(lo, 2, (l0 >> 16) & 0xFFu), rsScaledRow<Row>(hi, 2, (h0 >> 16) & 0xFFu)),
                               Row::add(rsScaledRow<Row>(lo, 3, l0 >> 24), rsScaledRow<Row>(hi, 3, h0 >> 24)));
        const Row e = Row::add(Row::add(rsScaledRow<Row>(lo, 4, l1 & 0xFFu), rsScaledRow<Row>(hi, 4, h1 & 0xFFu)),
                               Row::add(rsScaledRow<Row>(lo, 5, (l1 >> 8) & 0xFFu), rsScaledRow<Row>(hi, 5, (h1 >> 8) & 0xFFu)));
        const Row g = Row::add(Row::add(rsScaledRow<Row>(lo, 6, (l1 >> 16) & 0xFFu), rsScaledRow<Row>(hi, 6, (h1 >> 16) & 0xFFu)),
                               Row::add(rsScaledRow<Row>(lo, 7, l1 >> 24), rsScaledRow<Row>(hi, 7, h1 >> 24)));
        r = Row::add(Row::template down<8>(r), Row::add(Row::add(a, b), Row::add(e, g)));
    }
    return r;
}

template <typename Row>
RUX_KERNEL_TARGET inline void rsRemainderSimd(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                                              int32_t count, uint8_t* rem) noexcept {
    alignas(32) uint8_t gHigh[32] = {};
    for (int32_t i = 0; i < d; ++i) gHigh[i] = g[d - 1 - i];
    RsSliceTables t;
    rsBuildSliceTables<Row>(t, gHigh, fp);
    alignas(32) uint8_t out[32];
    Row::storeAligned(out, rsDivideRows<Row>(t, head, count));
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
