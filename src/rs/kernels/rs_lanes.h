// Vectors of field elements, one element per byte lane: the vocabulary in which every
// kernel body (rs_<stage>_simd.h) is written once, as a template over the lane type L.
// There is one lane type per instruction set, each in its own header: RsLanesSsse3
// (rs_lanes_ssse3.h, 16 lanes), RsLanesAvx2 (rs_lanes_avx2.h, 32 lanes), RsLanesNeon
// (rs_lanes_neon.h, 16 lanes, aarch64) and RsLanesEmulated<W> (rs_lanes_emulated.h: plain
// C++ of 16, 32 or 64 lanes with the same results, for the tests). A lane type is a struct
// of these members, every function static, always inlined and carrying its instruction
// set's target attribute (none for NEON, part of the AArch64 baseline):
//
//   using V                          a vector of kWidth lanes, passed by value
//   using Mask                       an unsigned integer of at least kWidth bits
//   static constexpr int32_t kWidth  16, 32 or 64
//   using Narrow                     (kWidth > 16) the lane type of half the width that
//                                    the same code may run, for the parts of a kernel that
//                                    work on 16 or 32 elements (RsLanesOf below)
//
//   V load(const uint8_t* p)         kWidth bytes from p, aligned to kWidth bytes
//   V loadu(const uint8_t* p)        kWidth bytes from p, any alignment
//   void store(uint8_t* p, V a)      to p aligned to kWidth bytes
//   void storeu(uint8_t* p, V a)     to any p
//   V zero()                         0 in every lane
//   V set1(uint8_t c)                c in every lane
//   V bxor(V a, V b), band, bor      bitwise, lane by lane
//   V shl1(V a)                      every lane shifted up one bit, its bit 7 dropped
//   V lowNibbles(V a)                a & 15 in every lane
//   V highNibbles(V a)               a >> 4 in every lane
//   V eq(V a, V b)                   0xFF in the lanes where a and b are equal, else 0
//   V ifTop(V a, V b)                b in the lanes whose top bit is set in a, else 0
//   V addIfTop(V acc, V a, V b)      acc ^ ifTop(a, b)
//   Mask zeroLanes(V a)              bit l set where lane l of a is zero
//   bool allZero(V a)                every lane zero
//   V table(const uint8_t* p)        the 16 bytes at p (aligned to 16) in every group of
//                                    16 lanes: a table for lookup
//   V spread(RsLanesOf<L, 16>::V t)  the 16 lanes of t in every group of 16 lanes
//   V lookup(V t, V idx)             lane l: lane 16 (l / 16) + idx[l] of t, for every
//                                    idx[l] < 16 (tables stay within their 16 lanes)
//   template <int K> V alignDown(V lo, V hi)
//                                    lanes K ... K + kWidth - 1 of lo followed by hi,
//                                    0 < K < kWidth
//   template <int I> uint32_t word32(V a)
//                                    lanes 4I ... 4I + 3 as a word, lane 4I in its low
//                                    byte (I = 0 ... 3)
//
// A lane type with an affine instruction (GFNI) adds two members, and its products with
// a constant then take one instruction instead of two lookups (RsConstMul below):
//
//   V matrix(const uint8_t* p)       the 8x8 bit matrix at p (8 bytes, aligned to 8) in
//                                    every group of 8 lanes
//   V affine(V a, V matrix)          every lane times the matrix: bit i of a lane becomes
//                                    the parity of (byte 7 - i of its matrix) & the lane
//
// A new instruction set adds its lane type with these members, an instantiation file
// rs_kernels_<isa>.cpp (rs_kernels_over.h builds the kernel set from the lane type) and its
// case in rs_dispatch.cpp. The kernel bodies and what follows here are compiled with the
// instantiation file's RUX_KERNEL_TARGET; every function has internal linkage, so no
// function compiled for one instruction set can stand in for another's at link time.
#pragma once

#ifndef RUX_KERNEL_TARGET
#error "rs_lanes.h needs RUX_KERNEL_TARGET, defined by the instantiation file"
#endif

#include <cstdint>
#include <type_traits>

#include "rs/kernels/rs_fast_field.h"

#define RUX_LANE_OP RUX_KERNEL_TARGET __attribute__((always_inline)) static inline

namespace rux {
namespace {

template <typename L>
struct RsPair;

template <typename L, int32_t W, typename = void>
struct RsLanesOfImpl;
// The lane type of exactly W lanes that code for L may run: L itself, a narrower one
// (L::Narrow, repeatedly), or two of L side by side (RsPair).
template <typename L, int32_t W>
using RsLanesOf = typename RsLanesOfImpl<L, W>::type;
template <typename L, int32_t W>
struct RsLanesOfImpl<L, W, std::enable_if_t<L::kWidth == W>> {
    using type = L;
};
template <typename L, int32_t W>
struct RsLanesOfImpl<L, W, std::enable_if_t<(L::kWidth > W)>> {
    using type = RsLanesOf<typename L::Narrow, W>;
};
template <typename L, int32_t W>
struct RsLanesOfImpl<L, W, std::enable_if_t<(2 * L::kWidth == W)>> {
    using type = RsPair<L>;
};

// Twice the lanes of L in two of its vectors, lo holding the first half: a lane type
// itself, for the kernels that keep 32 elements in a row whatever the width.
template <typename L>
struct RsPair {
    struct V {
        typename L::V lo, hi;
    };
    static constexpr int32_t kWidth = 2 * L::kWidth;
    using Mask = std::conditional_t<(kWidth <= 32), uint32_t, uint64_t>;
    using Narrow = L;
    static constexpr int32_t kHalf = L::kWidth;

    RUX_LANE_OP V load(const uint8_t* p) noexcept { return {L::load(p), L::load(p + kHalf)}; }
    RUX_LANE_OP V loadu(const uint8_t* p) noexcept { return {L::loadu(p), L::loadu(p + kHalf)}; }
    RUX_LANE_OP void store(uint8_t* p, V a) noexcept {
        L::store(p, a.lo);
        L::store(p + kHalf, a.hi);
    }
    RUX_LANE_OP void storeu(uint8_t* p, V a) noexcept {
        L::storeu(p, a.lo);
        L::storeu(p + kHalf, a.hi);
    }
    RUX_LANE_OP V zero() noexcept { return {L::zero(), L::zero()}; }
    RUX_LANE_OP V set1(uint8_t c) noexcept {
        const typename L::V x = L::set1(c);
        return {x, x};
    }
    RUX_LANE_OP V bxor(V a, V b) noexcept { return {L::bxor(a.lo, b.lo), L::bxor(a.hi, b.hi)}; }
    RUX_LANE_OP V band(V a, V b) noexcept { return {L::band(a.lo, b.lo), L::band(a.hi, b.hi)}; }
    RUX_LANE_OP V bor(V a, V b) noexcept { return {L::bor(a.lo, b.lo), L::bor(a.hi, b.hi)}; }
    RUX_LANE_OP V shl1(V a) noexcept { return {L::shl1(a.lo), L::shl1(a.hi)}; }
    RUX_LANE_OP V lowNibbles(V a) noexcept { return {L::lowNibbles(a.lo), L::lowNibbles(a.hi)}; }
    RUX_LANE_OP V highNibbles(V a) noexcept { return {L::highNibbles(a.lo), L::highNibbles(a.hi)}; }
    RUX_LANE_OP V eq(V a, V b) noexcept { return {L::eq(a.lo, b.lo), L::eq(a.hi, b.hi)}; }
    RUX_LANE_OP V ifTop(V a, V b) noexcept { return {L::ifTop(a.lo, b.lo), L::ifTop(a.hi, b.hi)}; }
    RUX_LANE_OP V addIfTop(V acc, V a, V b) noexcept {
        return {L::addIfTop(acc.lo, a.lo, b.lo), L::addIfTop(acc.hi, a.hi, b.hi)};
    }
    RUX_LANE_OP Mask zeroLanes(V a) noexcept {
        return static_cast<Mask>(static_cast<Mask>(L::zeroLanes(a.lo)) | (static_cast<Mask>(L::zeroLanes(a.hi)) << kHalf));
    }
    RUX_LANE_OP bool allZero(V a) noexcept { return L::allZero(L::bor(a.lo, a.hi)); }
    RUX_LANE_OP V table(const uint8_t* p) noexcept {
        const typename L::V t = L::table(p);
        return {t, t};
    }
    RUX_LANE_OP V spread(typename RsLanesOf<L, 16>::V t) noexcept {
        const typename L::V s = L::spread(t);
        return {s, s};
    }
    RUX_LANE_OP V lookup(V t, V idx) noexcept { return {L::lookup(t.lo, idx.lo), L::lookup(t.hi, idx.hi)}; }
    template <int K>
    RUX_LANE_OP V alignDown(V lo, V hi) noexcept {
        if constexpr (K < kHalf) {
            return {L::template alignDown<K>(lo.lo, lo.hi), L::template alignDown<K>(lo.hi, hi.lo)};
        } else if constexpr (K == kHalf) {
            return {lo.hi, hi.lo};
        } else {
            return {L::template alignDown<K - kHalf>(lo.hi, hi.lo), L::template alignDown<K - kHalf>(hi.lo, hi.hi)};
        }
    }
    template <int I>
    RUX_LANE_OP uint32_t word32(V a) noexcept { return L::template word32<I>(a.lo); }
};

// ---------------------------------------------------------------------------------------
// Operations built from the lane type's own
// ---------------------------------------------------------------------------------------

// c v in every lane v, with the nibble tables lo and hi of the constant c (lo[u] = c u,
// hi[u] = c 16u for u < 16, in every group of 16 lanes).
template <typename L>
RUX_LANE_OP typename L::V rsMulTable(typename L::V v, typename L::V lo, typename L::V hi) noexcept {
    return L::bxor(L::lookup(lo, L::lowNibbles(v)), L::lookup(hi, L::highNibbles(v)));
}

// True for a lane type with the affine members.
template <typename L>
inline constexpr bool kRsAffineLanes = requires(typename L::V v) { L::affine(v, v); };

// A product with a constant c, from c's 32-byte table (aligned to 16) in the format of the
// lane type: its nibble tables lo[u] = c u, hi[u] = c 16u (u < 16), or for affine lanes its
// 8x8 bit matrix in the first 8 bytes (rsShardMatrices).
template <typename L, bool Affine = kRsAffineLanes<L>>
struct RsConstMul {
    typename L::V lo, hi;
    RUX_LANE_OP RsConstMul load(const uint8_t* t) noexcept { return {L::table(t), L::table(t + 16)}; }
    RUX_KERNEL_TARGET __attribute__((always_inline)) inline typename L::V apply(typename L::V v) const noexcept {
        return L::bxor(L::lookup(lo, L::lowNibbles(v)), L::lookup(hi, L::highNibbles(v)));
    }
};
template <typename L>
struct RsConstMul<L, true> {
    typename L::V a;
    RUX_LANE_OP RsConstMul load(const uint8_t* t) noexcept { return {L::matrix(t)}; }
    RUX_KERNEL_TARGET __attribute__((always_inline)) inline typename L::V apply(typename L::V v) const noexcept {
        return L::affine(v, a);
    }
};

// Products with x for the field described by fp, lane by lane: each lane shifted up, the
// field polynomial's low bits added where its top bit x^(m-1) was set.
template <typename L>
struct RsLanesField {
    using V = typename L::V;
    V top, mask, low;
    RUX_KERNEL_TARGET explicit RsLanesField(RsFieldPoly fp) noexcept
        : top(L::set1(static_cast<uint8_t>(1u << (fp.m - 1)))),
          mask(L::set1(static_cast<uint8_t>(fp.mask & 0xFEu))),
          low(L::set1(fp.low)) {}
    RUX_KERNEL_TARGET __attribute__((always_inline)) inline V timesX(V a) const noexcept {
        return L::bxor(L::band(L::shl1(a), mask), L::band(L::eq(L::band(a, top), top), low));
    }
};

// v x lane by lane for the lanes' own points x, px[b] = x 2^b: the sum of px[b] over the
// bits b set in v, from the top bit down. Bits of v at or above m must be zero for a field
// of degree m; then px[b] for those b are never used.
template <typename L>
RUX_LANE_OP typename L::V rsLanesMul(typename L::V v, const typename L::V* px) noexcept {
    typename L::V acc = L::ifTop(v, px[7]);
    for (int32_t b = 6; b >= 0; --b) {
        v = L::shl1(v);
        acc = L::addIfTop(acc, v, px[b]);
    }
    return acc;
}

}  // namespace
}  // namespace rux
