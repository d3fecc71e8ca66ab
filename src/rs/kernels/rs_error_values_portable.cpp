// Forney's error values, portable version: for each index j, X^-1 = alpha^-j, and
// e_j = X^c * Omega(X^-1) / D(X^-1) with c = 2 - b, both polynomials summed term by term.
#include "rs/kernels/rs_kernels.h"

namespace rux {

int32_t rsErrorValues_portable(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                               int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                               const RsFastField& ff, uint8_t* values) noexcept {
    const int32_t q1 = ff.q1;
    for (int32_t t = 0; t < count; ++t) {
        const int32_t j = indices[t];
        const uint8_t xInv = ff.pow(q1 - j);
        const uint8_t delta = rsEvaluateTerms(derivative, dDeg, xInv, ff);
        if (delta == 0) return -1;
        const uint8_t factor = ff.pow((j * c) % q1);
        const uint8_t omega = rsEvaluateTerms(evaluator, oDeg, xInv, ff);
        values[t] = rsErrorValue(factor, omega, delta, ff);
    }
    return 0;
}

}  // namespace rux
