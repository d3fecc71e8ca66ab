// Forney's error values, written once over the lane type L (rs_lanes.h): W = L::kWidth indices at a time, one lane each. Every lane holds its own
// point X^-1 and its multiples X^-1 2^b; the evaluator is evaluated at all lanes' points
// at once by Horner's rule with lane-wise products, the derivative (whose odd terms are
// zero) the same way at the points' squares, in half the steps. The value of each index
// then takes a few lookups.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstdint>

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_lanes.h"

namespace rux {
namespace {

// c[0] + c[s] x^s + ... + c[degree s] x^degree at each lane's point x, px[b] = x 2^b, for
// the coefficients c[0], c[s], c[2s], ... (stride s).
template <typename L>
RUX_KERNEL_TARGET inline typename L::V hornerLanes(const uint8_t* c, int32_t degree, int32_t s,
                                                   const typename L::V* px) noexcept {
    typename L::V v = L::set1(c[degree * s]);
    for (int32_t k = degree - 1; k >= 0; --k) v = L::bxor(rsLanesMul<L>(v, px), L::set1(c[k * s]));
    return v;
}

template <typename L>
RUX_KERNEL_TARGET inline int32_t errorValuesSimd(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                                          int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                                          const RsFastField& ff, uint8_t* values) noexcept {
    using V = typename L::V;
    constexpr int32_t W = L::kWidth;
    const int32_t q1 = ff.q1;
    const RsForney forney(ff, c);
    const RsLanesField<L> f(ff.poly);
    for (int32_t first = 0; first < count; first += W) {
        const int32_t lanes = count - first < W ? count - first : W;
        // X^-1 = alpha^(q-1-j) per lane; lanes past the last index hold 0.
        alignas(L::kWidth) uint8_t x[L::kWidth];
        for (int32_t l = 0; l < lanes; ++l) x[l] = ff.pow(q1 - indices[first + l]);
        for (int32_t l = lanes; l < W; ++l) x[l] = 0;
        V px[8];
        px[0] = L::load(x);
        for (int32_t b = 1; b < 8; ++b) px[b] = f.timesX(px[b - 1]);
        V py[8];
        py[0] = rsLanesMul<L>(px[0], px);
        for (int32_t b = 1; b < 8; ++b) py[b] = f.timesX(py[b - 1]);
        alignas(L::kWidth) uint8_t omega[L::kWidth];
        alignas(L::kWidth) uint8_t delta[L::kWidth];
        L::store(omega, hornerLanes<L>(evaluator, oDeg, 1, px));
        L::store(delta, hornerLanes<L>(derivative, dDeg / 2, 2, py));
        for (int32_t l = 0; l < lanes; ++l) {
            if (delta[l] == 0) return -1;
            values[first + l] = forney.value(indices[first + l], omega[l], delta[l]);
        }
    }
    return 0;
}

}  // namespace
}  // namespace rux
