// The SIMD division by a monic divisor g of degree d <= 32, written once over a lane type
// R of 32 lanes (rs_lanes.h; RsLanesOf<L, 32> of the instruction set's own), the
// remainder held in one row of R, sixteen symbols per step. The running remainder r
// (coefficient of x^(d-1) first) takes the next sixteen symbols u of the dividend as
// r' = ((r + u x^(d-16)) x^16) mod g: its sixteen top coefficients c_s (with u added) each
// leave the register and come back as c_s p_s, p_s = x^(d+15-s) mod g, s = 0 ... 15, while
// the rest moves up sixteen places. The lookups of a step are independent of one another,
// so a step waits on one round of loads; a step of sixteen symbols halves the number of
// such rounds that a step of eight takes, and the rounds, not the loads, set the time.
//
// c p_s is (c & 15) p_s + x^4 ((c >> 4) p_s): the tables hold, for each slice s, the
// multiples of p_s by every nibble value, and a step sums the rows of the low nibbles (A)
// and of the high nibbles (B) and adds x^4 B, one lane-wise product with a constant. The
// tables are built from the field polynomial alone (the multiples of p_s by 2^b follow
// from one another by element-wise products with x), once per call, so their size is
// their cost: half of what tables of both nibbles would take.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_lanes.h"

namespace rux {
namespace {

inline constexpr int32_t kRsSlices = 16;

struct RsSliceTables {
    alignas(32) uint8_t rows[kRsSlices][16][32];  // rows[s][v] = v p_s
    alignas(32) uint8_t lastHigh[16][32];         // 16 v p_15, for building the slices below it
};

// Lane v of row b is 0xFF where bit b of v is set, v = 0 ... 15.
alignas(16) inline constexpr uint8_t kRsNibbleBits[4][16] = {
    {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF},
    {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF},
    {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The nibble tables of the constant c in every group of 16 lanes, as rsMulTable takes
// them: lo[v] = c v and hi[v] = c 16v, the sums of c 2^b over the bits b of v (of 16v),
// with c 2^b from lane-wise products with x rather than a walk over the table's entries.
template <typename L, typename V = typename L::V>
RUX_KERNEL_TARGET inline void rsConstTables(uint8_t c, const RsLanesField<L>& f, V& lo, V& hi) noexcept {
    V p = L::set1(c);
    lo = L::band(L::table(kRsNibbleBits[0]), p);
    for (int32_t b = 1; b < 4; ++b) {
        p = f.timesX(p);
        lo = L::bxor(lo, L::band(L::table(kRsNibbleBits[b]), p));
    }
    p = f.timesX(p);
    hi = L::band(L::table(kRsNibbleBits[0]), p);
    for (int32_t b = 1; b < 4; ++b) {
        p = f.timesX(p);
        hi = L::bxor(hi, L::band(L::table(kRsNibbleBits[b]), p));
    }
}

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

// The rows of the multiples of p by the nibble values: p x^b for b = 0 ... 3 by
// element-wise products with x. Returns p x^4, where the high nibbles' rows would start.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsSliceRows(uint8_t (*rows)[32], V p, const RsLanesField<R>& f) noexcept {
    const V b1 = f.timesX(p), b2 = f.timesX(b1), b3 = f.timesX(b2);
    rsNibbleRows<R>(rows, p, b1, b2, b3);
    return f.timesX(b3);
}

// Tables for the divisor whose tail is gHigh[0 ... d-1] = g[d-1], g[d-2], ..., g[0]
// (zero from index d on, 32 bytes).
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsBuildSliceTables(RsSliceTables& t, const uint8_t* gHigh, RsFieldPoly fp) noexcept {
    const RsLanesField<R> f(fp);
    constexpr int32_t last = kRsSlices - 1;
    V p = R::loadu(gHigh);  // x^d mod g
    const V b4 = rsSliceRows<R>(t.rows[last], p, f);
    const V b5 = f.timesX(b4), b6 = f.timesX(b5), b7 = f.timesX(b6);
    rsNibbleRows<R>(t.lastHigh, b4, b5, b6, b7);
    for (int32_t s = last - 1; s >= 0; --s) {
        // x p mod g: p moved up one place, its leading coefficient coming back through the
        // last slice.
        const uint32_t lead = R::template word32<0>(p) & 0xFFu;
        p = R::bxor(R::template alignDown<1>(p, R::zero()),
                    R::bxor(R::load(t.rows[last][lead & 15u]), R::load(t.lastHigh[(lead >> 4) & 15u])));
        rsSliceRows<R>(t.rows[s], p, f);
    }
}

// The sum of the rows of slices s ... s + 3 (rows = the first of them) selected by the
// four bytes of `word`, each a nibble times 4: the row's offset in units of 8 bytes, so
// that an address is one scaled index.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsWordRows(const uint8_t* rows, uint32_t word) noexcept {
    constexpr size_t kSlice = 16 * 32;
    const size_t offsets = word;
    const V a = R::bxor(R::load(rows + 8 * (offsets & 0xFFu)), R::load(rows + kSlice + 8 * ((offsets >> 8) & 0xFFu)));
    const V b = R::bxor(R::load(rows + 2 * kSlice + 8 * ((offsets >> 16) & 0xFFu)),
                        R::load(rows + 3 * kSlice + 8 * (offsets >> 24)));
    return R::bxor(a, b);
}

// rem[0 ... d-1] = (head(x) x^d) mod g, head = head[0 ... count-1] highest power first.
// The dividend is taken sixteen symbols per step throughout: a count that is not a
// multiple of sixteen is led by zero symbols, which leave the remainder zero, so that no
// step takes fewer (each would wait on a round of loads of its own).
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsDivideRows(const RsSliceTables& t, RsFieldPoly fp, const uint8_t* head,
                                        int32_t count) noexcept {
    // The first step's symbols: as many zeros as the count lacks of a multiple of sixteen.
    const int32_t lead = (kRsSlices - count % kRsSlices) % kRsSlices;
    uint8_t first[kRsSlices] = {};
    const int32_t firstLen = count < kRsSlices - lead ? count : kRsSlices - lead;
    std::memcpy(first + lead, head, static_cast<size_t>(firstLen));
    const int32_t skew = firstLen - kRsSlices;  // head[i + skew ...]: step i's symbols from the second step on
    // Fields of at most 16 elements have no high nibbles: their sums B are zero, and so is
    // any product of them.
    V x4lo, x4hi;
    rsConstTables<R>(16, RsLanesField<R>(fp), x4lo, x4hi);
    const uint8_t* rows = &t.rows[0][0][0];
    constexpr size_t kWord = 4 * 16 * 32;  // the slices of one word's four symbols
    V r = R::zero();
    for (int32_t i = 0; i < count + lead; i += kRsSlices) {
        const uint8_t* src = i == 0 ? first : head + i + skew;
        uint32_t in[4];
        std::memcpy(in, src, 16);
        const uint32_t c0 = R::template word32<0>(r) ^ in[0], c1 = R::template word32<1>(r) ^ in[1];
        const uint32_t c2 = R::template word32<2>(r) ^ in[2], c3 = R::template word32<3>(r) ^ in[3];
        // The high nibbles first, so that x^4 B is formed while the low nibbles' rows load.
        constexpr uint32_t kNibbles = 0x3C3C3C3Cu;
        const V b = R::bxor(R::bxor(rsWordRows<R>(rows, (c0 >> 2) & kNibbles), rsWordRows<R>(rows + kWord, (c1 >> 2) & kNibbles)),
                            R::bxor(rsWordRows<R>(rows + 2 * kWord, (c2 >> 2) & kNibbles),
                                    rsWordRows<R>(rows + 3 * kWord, (c3 >> 2) & kNibbles)));
        const V b4 = rsMulTable<R>(b, x4lo, x4hi);
        const V a = R::bxor(R::bxor(rsWordRows<R>(rows, (c0 << 2) & kNibbles), rsWordRows<R>(rows + kWord, (c1 << 2) & kNibbles)),
                            R::bxor(rsWordRows<R>(rows + 2 * kWord, (c2 << 2) & kNibbles),
                                    rsWordRows<R>(rows + 3 * kWord, (c3 << 2) & kNibbles)));
        r = R::bxor(R::bxor(R::template alignDown<16>(r, R::zero()), b4), a);
    }
    return r;
}

// The tail g[d-1], ..., g[0] that rsBuildSliceTables takes, from gLow (lane j the
// coefficient of x^j, j < d): the lanes reversed (within each group of 16, then the groups
// swapped) into buffer, whose second half is zero, and read from lane 32 - d on.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline const uint8_t* rsHighFirst(V gLow, int32_t d, uint8_t (&buffer)[64]) noexcept {
    alignas(16) static constexpr uint8_t kReverse[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const V mirrored = R::lookup(gLow, R::table(kReverse));
    R::store(buffer, R::template alignDown<16>(mirrored, mirrored));
    std::memset(buffer + 32, 0, 32);
    return buffer + 32 - d;
}

template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsRemainderSimd(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                                              int32_t count, uint8_t* rem) noexcept {
    alignas(32) uint8_t gLow[32] = {};
    std::memcpy(gLow, g, static_cast<size_t>(d));
    alignas(32) uint8_t buffer[64];
    RsSliceTables t;
    rsBuildSliceTables<R>(t, rsHighFirst<R>(R::load(gLow), d, buffer), fp);
    alignas(32) uint8_t out[32];
    R::store(out, rsDivideRows<R>(t, fp, head, count));
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
