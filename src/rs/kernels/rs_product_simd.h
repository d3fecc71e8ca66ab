// The low part of a product of two polynomials, written once over the lane type L
// (rs_lanes.h), for products taken below x^33: the coefficients 0 ... 31 are the sum of
// the rows g_i x^i P (RsLanesOf<L, 32>), each a product of a row with a constant (its
// nibble tables from the rows of multiples of the root search); coefficient 32, when it is
// wanted, is summed apart.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_lanes.h"
#include "rs/kernels/rs_root_search_simd.h"

namespace rux {
namespace {

// The product with the rows of multiples sr already built.
template <typename L>
RUX_KERNEL_TARGET inline void mulLowRows(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                                         const RsFastField& ff, const SearchRows& sr, uint8_t* out) noexcept {
    using R = RsLanesOf<L, 32>;
    using V = typename R::V;
    const int32_t top = dp + e < limit ? dp + e : limit;
    // P's coefficients 0 ... 31 with 32 zeros below them: lanes 32 - i on are x^i P.
    alignas(32) uint8_t row[64] = {};
    for (int32_t i = 0; i <= dp && i < 32; ++i) row[32 + i] = p[i];
    // Coefficient 32, from the factors as passed, before out (which may be p) is written.
    uint8_t c32 = 0;
    if (top == 32)
        for (int32_t i = 32 - dp > 0 ? 32 - dp : 0; i <= e && i <= 32; ++i)
            c32 = static_cast<uint8_t>(c32 ^ ff.mul(g[i], p[32 - i]));
    V acc = R::zero();
    for (int32_t i = 0; i <= e && i < 32; ++i) {
        if (g[i] == 0) continue;
        V lo, hi;
        constantTables<R>(sr, g[i], lo, hi);
        acc = R::bxor(acc, rsMulTable<R>(R::loadu(row + 32 - i), lo, hi));
    }
    alignas(32) uint8_t sum[32];
    R::store(sum, acc);
    for (int32_t k = 0; k <= top && k < 32; ++k) out[k] = sum[k];
    if (top == 32) out[32] = c32;
}

template <typename L>
RUX_KERNEL_TARGET inline void mulLowSimd(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit,
                                         const RsFastField& ff, uint8_t* out) noexcept {
    SearchRows sr;
    buildSearchRows<L>(sr, ff.poly);
    mulLowRows<L>(p, dp, g, e, limit, ff, sr, out);
}

}  // namespace
}  // namespace rux
