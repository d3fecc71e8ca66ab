// Forney's error values, SSSE3 version: up to 32 indices at a time, one register lane
// each, the derivative and the evaluator evaluated at every lane's own point X^-1 by
// Horner's rule. AVX2 builds use it too.
#include "rs/rs_kernels.h"

#if RUXDI_RS_X86
#include <immintrin.h>

#include "rs/rs_divide_simd.h"

namespace rux {

__attribute__((target("ssse3"))) int32_t rsErrorValues_ssse3(const uint8_t* derivative, int32_t dDeg,
                                                            const uint8_t* evaluator, int32_t oDeg,
                                                            const uint8_t* indices, int32_t count,
                                                            int32_t c, const RsFastField& ff,
                                                            uint8_t* values) noexcept {
    const int32_t q1 = ff.q1;
    RsBasisTables basis;
    rsBuildBasisTables(basis, ff);
    for (int32_t first = 0; first < count; first += 32) {
        const int32_t lanes = count - first < 32 ? count - first : 32;
        alignas(16) uint8_t xInv[32] = {};
        for (int32_t l = 0; l < lanes; ++l) xInv[l] = ff.pow(q1 - indices[first + l]);
        RsLanePoints pts;
        rsLanePointsInit(pts, xInv, basis, ff.m);
        alignas(16) uint8_t delta[32], omega[32];
        rsLaneHorner(pts, derivative, dDeg, ff.m, delta);
        for (int32_t l = 0; l < lanes; ++l)
            if (delta[l] == 0) return -1;
        rsLaneHorner(pts, evaluator, oDeg, ff.m, omega);
        for (int32_t l = 0; l < lanes; ++l) {
            const int32_t j = indices[first + l];
            values[first + l] = rsErrorValue(ff.pow((j * c) % q1), omega[l], delta[l], ff);
        }
    }
    return 0;
}

}  // namespace rux
#endif
