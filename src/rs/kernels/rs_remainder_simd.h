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
// element-wise products with x.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsSliceRows(uint8_t (*rows)[32], V p, const RsLanesField<R>& f) noexcept {
    const V b1 = f.timesX(p), b2 = f.timesX(b1), b3 = f.timesX(b2);
    rsNibbleRows<R>(rows, p, b1, b2, b3);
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

// A step of the division over the 4W symbols u[0 ... 4W-1] in lanes 0 ... 4W-1 of in, from
// the slices of rows on (those of x^(d+4W-1) ... x^d mod g): r moved up 4W places plus the
// products of c = r's top lanes + u with their slices. The nibbles of c are split and
// scaled to row offsets in the lanes, so that a word of offsets costs one move out of the
// register. The high nibbles first, so that x^4 B is formed while the low nibbles' rows
// load.
// A step of the division over 4W symbols, from the slices of rows on (those of
// x^(d+4W-1) ... x^d mod g), given c[0 ... W-1]: the words of the remainder's top 4W lanes
// plus the symbols. Returns r moved up 4W places plus the products of the 4W sums with
// their slices. The high nibbles first, so that x^4 B is formed while the low nibbles'
// rows load.
template <typename R, int32_t W, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsDivideStep(const uint8_t* rows, V r, const uint32_t (&c)[static_cast<size_t>(W)], V x4lo, V x4hi) noexcept {
    constexpr size_t kWord = 4 * 16 * 32;  // the slices of one word's four symbols
    constexpr uint32_t kNibbles = 0x3C3C3C3Cu;
    V b = rsWordRows<R>(rows, (c[0] >> 2) & kNibbles);
    if constexpr (W >= 2) b = R::bxor(b, rsWordRows<R>(rows + kWord, (c[1] >> 2) & kNibbles));
    if constexpr (W == 4)
        b = R::bxor(b, R::bxor(rsWordRows<R>(rows + 2 * kWord, (c[2] >> 2) & kNibbles),
                               rsWordRows<R>(rows + 3 * kWord, (c[3] >> 2) & kNibbles)));
    const V b4 = rsMulTable<R>(b, x4lo, x4hi);
    V a = rsWordRows<R>(rows, (c[0] << 2) & kNibbles);
    if constexpr (W >= 2) a = R::bxor(a, rsWordRows<R>(rows + kWord, (c[1] << 2) & kNibbles));
    if constexpr (W == 4)
        a = R::bxor(a, R::bxor(rsWordRows<R>(rows + 2 * kWord, (c[2] << 2) & kNibbles),
                               rsWordRows<R>(rows + 3 * kWord, (c[3] << 2) & kNibbles)));
    return R::bxor(R::bxor(R::template alignDown<4 * W>(r, R::zero()), b4), a);
}

// The words c of a step over the 4W symbols at src: r's top 4W lanes plus the symbols.
template <typename R, int32_t W, typename V = typename R::V>
RUX_KERNEL_TARGET inline void rsStepWords(V r, const uint8_t* src, uint32_t (&c)[static_cast<size_t>(W)]) noexcept {
    uint32_t in[static_cast<size_t>(W)];
    std::memcpy(in, src, sizeof in);
    c[0] = R::template word32<0>(r) ^ in[0];
    if constexpr (W >= 2) c[1] = R::template word32<1>(r) ^ in[1];
    if constexpr (W == 4) {
        c[2] = R::template word32<2>(r) ^ in[2];
        c[3] = R::template word32<3>(r) ^ in[3];
    }
}

// Slice s of the tables from p = x^(d+14-s) mod g, the slice after it: p becomes x p mod g,
// moved up one place with its leading coefficient c coming back through the last slice as
// (c & 15) p_15 + x^4 ((c >> 4) p_15), x4lo and x4hi the nibble tables of x^4; a table of
// the high nibbles' multiples would cost more stores than the product saves.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET __attribute__((always_inline)) inline void rsNextSlice(RsSliceTables& t, int32_t s, V& p, V x4lo,
                                                                         V x4hi, const RsLanesField<R>& f) noexcept {
    constexpr int32_t last = kRsSlices - 1;
    const uint32_t top = R::template word32<0>(p) & 0xFFu;
    p = R::bxor(R::template alignDown<1>(p, R::zero()),
                R::bxor(R::load(t.rows[last][top & 15u]), rsMulTable<R>(R::load(t.rows[last][top >> 4]), x4lo, x4hi)));
    rsSliceRows<R>(t.rows[s], p, f);
}

// (head(x) x^d) mod g for the divisor whose tail is gHigh[0 ... d-1] = g[d-1], g[d-2],
// ..., g[0] (zero from index d on, 32 bytes), head = head[0 ... count-1] highest power
// first; the tables are built in t on the way.
//
// The slices are built from the last down, each from the one after it, and the division
// takes sixteen symbols per step. Building is bound by its stores and a step by the wait
// on its loads, so the division starts before the tables are complete: while slices
// 11 ... 8 are built it runs steps of four symbols over slices 12 ... 15 (x^(d+3) ... x^d
// mod g, all that such a step needs), and while slices 7 ... 0 are built steps of eight
// over slices 8 ... 15; the processor interleaves them with the stores. Leading zero
// symbols, which leave the remainder zero, make the dividend's length a multiple of four
// and the count of the short steps such that a multiple of sixteen symbols is left; a
// dividend too short for that is divided in steps of sixteen only, led by zeros to a
// multiple of sixteen.
template <typename R, typename V = typename R::V>
RUX_KERNEL_TARGET inline V rsBuildAndDivide(RsSliceTables& t, const uint8_t* gHigh, RsFieldPoly fp,
                                            const uint8_t* head, int32_t count) noexcept {
    const RsLanesField<R> f(fp);
    constexpr int32_t last = kRsSlices - 1;
    constexpr size_t kSlice = 16 * 32;
    // Fields of at most 16 elements have no high nibbles: their sums B are zero, and so is
    // any product of them.
    V x4lo, x4hi;
    rsConstTables<R>(16, f, x4lo, x4hi);
    const uint8_t* rows = &t.rows[0][0][0];

    // Leading zeros to a multiple of four; `quarters` steps of four symbols (four, or three
    // to leave an even number of blocks of four) and `halves` steps of eight (eight, or
    // seven to leave an even number of blocks of eight), or none of either when fewer than
    // two steps of sixteen would follow them.
    int32_t lead = (4 - count % 4) % 4;
    const int32_t blocks = (count + lead) / 4;
    int32_t quarters = blocks % 2 == 0 ? 4 : 3;
    int32_t halves = ((blocks - quarters) / 2) % 2 == 0 ? 8 : 7;
    if (blocks < quarters + 2 * halves + 8) {
        quarters = halves = 0;
        lead = (kRsSlices - count % kRsSlices) % kRsSlices;
    }
    // The first block of symbols: zeros, then the dividend's first ones.
    const int32_t firstSize = quarters > 0 ? 4 : kRsSlices;
    uint8_t first[kRsSlices] = {};
    const int32_t firstLen = count < firstSize - lead ? count : firstSize - lead;
    std::memcpy(first + lead, head, static_cast<size_t>(firstLen));
    const uint8_t* led = head - lead;  // symbol i of the led dividend at led[i], from the first block's end on

    V p = R::loadu(gHigh);  // x^d mod g
    rsSliceRows<R>(t.rows[last], p, f);
    for (int32_t s = last - 1; s >= 12; --s) rsNextSlice<R>(t, s, p, x4lo, x4hi, f);
    V r = R::zero();
    int32_t done = 0;  // symbols of the led dividend taken
    for (int32_t s = 11; s >= 8; --s) {
        rsNextSlice<R>(t, s, p, x4lo, x4hi, f);
        if (done < 4 * quarters) {
            uint32_t c[1];
            rsStepWords<R, 1>(r, done == 0 ? first : led + done, c);
            r = rsDivideStep<R, 1>(rows + 12 * kSlice, r, c, x4lo, x4hi);
            done += 4;
        }
    }
    const int32_t shortEnd = 4 * quarters + 8 * halves;
    for (int32_t s = 7; s >= 0; --s) {
        rsNextSlice<R>(t, s, p, x4lo, x4hi, f);
        if (done < shortEnd) {
            uint32_t c[2];
            rsStepWords<R, 2>(r, led + done, c);
            r = rsDivideStep<R, 2>(rows + 8 * kSlice, r, c, x4lo, x4hi);
            done += 8;
        }
    }
    for (; done < count + lead; done += kRsSlices) {
        uint32_t c[4];
        rsStepWords<R, 4>(r, done == 0 ? first : led + done, c);
        r = rsDivideStep<R, 4>(rows, r, c, x4lo, x4hi);
    }
    return r;
}

// The tail g[d-1], ..., g[0] that rsBuildAndDivide takes, from gLow (lane j the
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
    alignas(32) uint8_t out[32];
    R::store(out, rsBuildAndDivide<R>(t, rsHighFirst<R>(R::load(gLow), d, buffer), fp, head, count));
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace
}  // namespace rux
