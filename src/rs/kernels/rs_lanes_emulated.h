// A lane type in plain C++ of any width W = 16, 32 or 64 (the interface is rs_lanes.h)
// whose every operation gives what the instructions give, the 128-bit groups of the table
// lookups included; with Affine, also the affine members as GFNI's gf2p8affineqb computes
// them. The kernel bodies instantiated over it run on every machine, so the
// tests check each kernel's logic against the portable path at widths that the test
// machine's processor lacks. The aligned loads and stores trap on a misaligned address, as
// the instructions do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#define RUX_EMULATED_OP static inline

namespace rux {
namespace {

template <int32_t W>
struct RsEmulatedVector {
    uint8_t b[static_cast<size_t>(W)];
};

template <int32_t W, bool Affine = false>
struct RsLanesEmulated {
    static_assert(W == 16 || W == 32 || W == 64, "16, 32 or 64 lanes");
    using V = RsEmulatedVector<W>;
    using Mask = std::conditional_t<(W <= 32), uint32_t, uint64_t>;
    using Narrow = RsLanesEmulated<(W > 16 ? W / 2 : 16), Affine>;
    static constexpr int32_t kWidth = W;

    RUX_EMULATED_OP void aligned(const uint8_t* p) noexcept {
        if (reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(W) != 0) __builtin_trap();
    }
    RUX_EMULATED_OP V loadu(const uint8_t* p) noexcept {
        V r;
        std::memcpy(r.b, p, W);
        return r;
    }
    RUX_EMULATED_OP V load(const uint8_t* p) noexcept {
        aligned(p);
        return loadu(p);
    }
    RUX_EMULATED_OP void storeu(uint8_t* p, V a) noexcept { std::memcpy(p, a.b, W); }
    RUX_EMULATED_OP void store(uint8_t* p, V a) noexcept {
        aligned(p);
        storeu(p, a);
    }
    RUX_EMULATED_OP V set1(uint8_t c) noexcept {
        V r;
        std::memset(r.b, c, W);
        return r;
    }
    RUX_EMULATED_OP V zero() noexcept { return set1(0); }
    // r[l] = f(a[l], b[l]) in every lane.
    template <typename F>
    RUX_EMULATED_OP V each(V a, V b, F f) noexcept {
        V r;
        for (int32_t l = 0; l < W; ++l) r.b[l] = static_cast<uint8_t>(f(a.b[l], b.b[l]));
        return r;
    }
    RUX_EMULATED_OP V bxor(V a, V b) noexcept { return each(a, b, [](unsigned x, unsigned y) { return x ^ y; }); }
    RUX_EMULATED_OP V band(V a, V b) noexcept { return each(a, b, [](unsigned x, unsigned y) { return x & y; }); }
    RUX_EMULATED_OP V bor(V a, V b) noexcept { return each(a, b, [](unsigned x, unsigned y) { return x | y; }); }
    RUX_EMULATED_OP V shl1(V a) noexcept { return each(a, a, [](unsigned x, unsigned) { return x << 1; }); }
    RUX_EMULATED_OP V lowNibbles(V a) noexcept { return each(a, a, [](unsigned x, unsigned) { return x & 15u; }); }
    RUX_EMULATED_OP V highNibbles(V a) noexcept { return each(a, a, [](unsigned x, unsigned) { return x >> 4; }); }
    RUX_EMULATED_OP V eq(V a, V b) noexcept {
        return each(a, b, [](unsigned x, unsigned y) { return x == y ? 0xFFu : 0u; });
    }
    RUX_EMULATED_OP V ifTop(V a, V b) noexcept {
        return each(a, b, [](unsigned x, unsigned y) { return (x & 0x80u) != 0 ? y : 0u; });
    }
    RUX_EMULATED_OP V addIfTop(V acc, V a, V b) noexcept { return bxor(acc, ifTop(a, b)); }
    RUX_EMULATED_OP Mask zeroLanes(V a) noexcept {
        Mask m = 0;
        for (int32_t l = 0; l < W; ++l)
            if (a.b[l] == 0) m = static_cast<Mask>(m | (Mask{1} << l));
        return m;
    }
    RUX_EMULATED_OP bool allZero(V a) noexcept { return zeroLanes(a) == static_cast<Mask>(~Mask{0} >> (8 * sizeof(Mask) - W)); }
    RUX_EMULATED_OP V spread(RsEmulatedVector<16> t) noexcept {
        V r;
        for (int32_t l = 0; l < W; ++l) r.b[l] = t.b[l % 16];
        return r;
    }
    RUX_EMULATED_OP V table(const uint8_t* p) noexcept {
        if (reinterpret_cast<uintptr_t>(p) % 16 != 0) __builtin_trap();
        RsEmulatedVector<16> t;
        std::memcpy(t.b, p, 16);
        return spread(t);
    }
    // As pshufb: an index with its top bit set gives 0, others pick within their group.
    RUX_EMULATED_OP V lookup(V t, V idx) noexcept {
        V r;
        for (int32_t l = 0; l < W; ++l)
            r.b[l] = (idx.b[l] & 0x80u) != 0 ? uint8_t{0} : t.b[(l & ~15) + (idx.b[l] & 15)];
        return r;
    }
    template <int K>
    RUX_EMULATED_OP V alignDown(V lo, V hi) noexcept {
        static_assert(K > 0 && K < W, "a shift within the width");
        V r;
        for (int32_t l = 0; l < W; ++l) r.b[l] = l + K < W ? lo.b[l + K] : hi.b[l + K - W];
        return r;
    }
    RUX_EMULATED_OP V matrix(const uint8_t* p) noexcept
        requires Affine
    {
        if (reinterpret_cast<uintptr_t>(p) % 8 != 0) __builtin_trap();
        V r;
        for (int32_t l = 0; l < W; ++l) r.b[l] = p[l % 8];
        return r;
    }
    // Lane l times the matrix in the lanes 8 (l / 8) ... 8 (l / 8) + 7 of m.
    RUX_EMULATED_OP V affine(V a, V m) noexcept
        requires Affine
    {
        V r;
        for (int32_t l = 0; l < W; ++l) {
            unsigned out = 0;
            for (int32_t i = 0; i < 8; ++i) {
                const unsigned row = m.b[(l & ~7) + 7 - i] & a.b[l];
                out |= static_cast<unsigned>(__builtin_parity(row)) << i;
            }
            r.b[l] = static_cast<uint8_t>(out);
        }
        return r;
    }
    template <int I>
    RUX_EMULATED_OP uint32_t word32(V a) noexcept {
        uint32_t w = 0;
        for (int32_t l = 3; l >= 0; --l) w = (w << 8) | a.b[4 * I + l];
        return w;
    }
};

}  // namespace
}  // namespace rux

#undef RUX_EMULATED_OP
