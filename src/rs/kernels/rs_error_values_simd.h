// Forney's error values, the SSSE3 and AVX2 versions written once over their lane
// evaluation (RsLanes16, RsLanes32): up to 32 indices at a time, one register lane each,
// the derivative and the evaluator evaluated at every lane's own point X^-1 by Horner's
// rule. Included by rs_correct_ssse3.cpp and rs_correct_avx2.cpp only.
#pragma once

#include "rs/kernels/rs_simd.h"

namespace rux {

template <typename Lanes>
int32_t rsErrorValuesSimd(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                          int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                          const RsFastField& ff, uint8_t* values) noexcept {
    const int32_t q1 = ff.q1;
    RsBasisTables basis;
    rsBuildBasisTables(basis, ff);
    for (int32_t first = 0; first < count; first += 32) {
        const int32_t lanes = count - first < 32 ? count - first : 32;
        alignas(32) uint8_t xInv[32] = {};
        for (int32_t l = 0; l < lanes; ++l) xInv[l] = ff.pow(q1 - indices[first + l]);
        typename Lanes::Points pts;
        Lanes::init(pts, xInv, basis, ff.m);
        alignas(16) uint8_t delta[32], omega[32];
        Lanes::horner(pts, derivative, dDeg, ff.m, delta);
        for (int32_t l = 0; l < lanes; ++l)
            if (delta[l] == 0) return -1;
        Lanes::horner(pts, evaluator, oDeg, ff.m, omega);
        for (int32_t l = 0; l < lanes; ++l) {
            const int32_t j = indices[first + l];
            values[first + l] = rsErrorValue(ff.pow((j * c) % q1), omega[l], delta[l], ff);
        }
    }
    return 0;
}

}  // namespace rux
